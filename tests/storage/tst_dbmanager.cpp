/*
 * Checks DbManager against real SQLite files: handing out connections, binding parameters,
 * transactions and removing a database. A test makes its manager on a temporary directory of its
 * own, so no file is shared between tests. Statements go through a Client from open(), and rows
 * come back through a callback that gets the QSqlQuery. Where a test must know what is really
 * committed, it reads the file through a SqliteProbe instead of the client under test. Expected
 * warnings are announced with ignoreMessage before the call, and an announced warning that does
 * not come fails the test.
 */
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "storage/DbManager.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using TestSupport::SqliteProbe;

namespace {
// A parent table p and a child table c that cascades, each with the rows 1..count.
bool createParentAndChild(DbManager::Client &client, int count)
{
    // The && chain stops at the first failing statement, and a false result also keeps the loop
    // from starting. After false the tables may be missing or half filled.
    bool ok = client.exec("CREATE TABLE p (id INTEGER PRIMARY KEY)")
        && client.exec("CREATE TABLE c (p INTEGER NOT NULL REFERENCES p(id) ON DELETE CASCADE)");
    // Child i points to parent i, so deleting parent i tells whether foreign keys are enforced:
    // with enforcement the cascade takes child i too, without it child i stays. The parent goes in
    // first, or an enforcing client would refuse the child.
    for (int i = 1; ok && i <= count; ++i)
        ok = client.exec("INSERT INTO p VALUES (:i)", {{":i", i}})
            && client.exec("INSERT INTO c VALUES (:i)", {{":i", i}});
    return ok;
}
} // namespace

// A slot ending in _data feeds the slot of the same name without the ending, which Qt Test then
// runs once per row. The tests share no members, so none depends on what another has left.
class TestDbManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pathFromName_data();
    void pathFromName();
    void createsFolder();
    void journalMode_data();
    void journalMode();
    void clientsHaveOwnConnections();
    void connectionsStayWithTheirThread();
    void connectionsCloseWithTheManager();
    void reusedConnectionKeepsNoState();
    void invalidClientFails();
    void schemaVersion();
    void namedAndListParameters();
    void callbackMayRunStatements();
    void guardCommitsOrRollsBack();
    void innerGuardIsInert();
    void commitAfterRollbackFails();
    void failedBeginFailsTheGuard();
    void batchInsertsRows();
    void failureWarningMasksPassword();
    void foreignKeysPerClient();
    void removeWal();
    void twoThreadsWriteAtOnce();
};

void TestDbManager::initTestCase()
{
    // Switches the category off for the whole run. Warnings awaited with ignoreMessage must come
    // from outside it, since a disabled category emits nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
}

void TestDbManager::pathFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "db" << "db.sqlite";
    QTest::newRow("has suffix") << "db.sqlite" << "db.sqlite";
    // The suffix check is case-sensitive: db.SQLITE does not count as having the suffix and gets
    // it appended, while db.sqlite stays as it is.
    QTest::newRow("upper-case suffix") << "db.SQLITE" << "db.SQLITE.sqlite";
}

void TestDbManager::pathFromName()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), name, DbManager::Wal);
    // name() gives back the string as passed in, without the suffix that path() may add.
    QCOMPARE(manager.name(), name);
    QCOMPARE(manager.path(), dir.path() + "/" + fileName);
}

void TestDbManager::createsFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/a/b/c";
    DbManager manager(QDir(folder), "db", DbManager::Wal);
    QVERIFY(QDir(folder).exists());
    // The constructor makes the missing folders, three levels here, but not the database file, so
    // exists() is still false before the first client.
    QVERIFY(!manager.exists());
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
    QVERIFY(manager.exists());
}

void TestDbManager::journalMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wal") << 4 << "wal";
    QTest::newRow("truncate") << 1 << "truncate";
    // The mode is a plain number, so a value outside the known ones can be passed. It falls back
    // to delete and the open still succeeds.
    QTest::newRow("unknown is delete") << 9 << "delete";
}

void TestDbManager::journalMode()
{
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", mode);
    QString seen;
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("PRAGMA journal_mode", [&](QSqlQuery &q) {
        if (q.next())
            seen = q.value(0).toString();
    }));
    QCOMPARE(seen, expected);
}

void TestDbManager::clientsHaveOwnConnections()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client a = manager.open();
    DbManager::Client b = manager.open();
    QVERIFY(a.isOpen() && b.isOpen());
    // Connection names are global in QSqlDatabase, so two clients in use at once need different
    // ones.
    QVERIFY(a.connectionName() != b.connectionName());
    QVERIFY(a.connectionName().startsWith("db{"));
    QVERIFY(a.exec("CREATE TABLE t (x INTEGER)"));
    QVERIFY(b.exec("INSERT INTO t VALUES (1)"));

    // A finished client's connection stays open for the next client of the thread.
    const QString name = a.connectionName();
    { DbManager::Client gone = std::move(a); }
    QVERIFY(QSqlDatabase::contains(name));
    // b is still in use, so the one idle connection is the one a has left, and next must get
    // exactly that.
    DbManager::Client next = manager.open();
    QCOMPARE(next.connectionName(), name);
    QVERIFY(next.exec("INSERT INTO t VALUES (2)"));
}

// Qt allows a QSqlDatabase connection to be used only in the thread that created it, so idle
// connections have to be kept apart by thread.
void TestDbManager::connectionsStayWithTheirThread()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    QString mine;
    {
        DbManager::Client client = manager.open();
        QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
        mine = client.connectionName();
    }
    // Another thread never gets this thread's idle connection; its own closes when it ends.
    QString theirs;
    bool wrote = false;
    QThread *other = QThread::create([&] {
        DbManager::Client client = manager.open();
        theirs = client.connectionName();
        wrote = client.exec("INSERT INTO t VALUES (1)");
    });
    other->start();
    // theirs and wrote are set in the other thread; waiting for its end makes it valid to read
    // them here.
    QVERIFY(other->wait(60000));
    delete other;
    QVERIFY(wrote);
    QVERIFY(theirs != mine);
    // The manager is still alive at this point, so it is the end of the thread that has closed the
    // connection.
    QVERIFY(!QSqlDatabase::contains(theirs));
    QVERIFY(QSqlDatabase::contains(mine));
    DbManager::Client again = manager.open();
    QCOMPARE(again.connectionName(), mine);
}

void TestDbManager::connectionsCloseWithTheManager()
{
    QTemporaryDir dir;
    // Held by pointer so that the manager can end while clients are still in use.
    auto manager = std::make_unique<DbManager>(QDir(dir.path()), "db", DbManager::Wal);
    QString idle;
    {
        DbManager::Client client = manager->open();
        QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
        idle = client.connectionName();
    }
    DbManager::Client kept = manager->open();
    DbManager::Client second = manager->open();  // the idle one is taken: a new one for this
    QCOMPARE(kept.connectionName(), idle);
    const QString secondName = second.connectionName();
    // Gives the second connection back. Now one connection is idle and one, held by kept, is in
    // use: the two cases the reset below must treat differently.
    second = DbManager::Client();
    // A profile switch drops the manager: its idle connections close, a client still out
    // keeps working and closes its own when it goes.
    manager.reset();
    QVERIFY(!QSqlDatabase::contains(secondName));
    QVERIFY(kept.exec("INSERT INTO t VALUES (1)"));
    kept = DbManager::Client();
    QVERIFY(!QSqlDatabase::contains(idle));
    // The path is put together by hand, as no manager is left to ask. The one row is the insert
    // made after the reset, so it did reach the file.
    SqliteProbe probe(dir.filePath("db.sqlite"));
    QCOMPARE(probe.value("SELECT count(*) FROM t").toInt(), 1);
}

// One connection passes from client to client, and what one leaves behind must not reach the next.
// Parent 1 is deleted in a transaction that is rolled back, parent 2 without enforcement, parent 3
// with it. That leaves parent 1 and the children 1 and 2.
void TestDbManager::reusedConnectionKeepsNoState()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    {
        DbManager::Client client = manager.open();
        QVERIFY(createParentAndChild(client, 3));
    }
    {
        // Left in a transaction by a client that went without ending it: rolled back.
        DbManager::Client client = manager.open(DbManager::ForeignKeys::On);
        auto *guard = new DbManager::Transaction(client);
        QVERIFY(client.exec("DELETE FROM p WHERE id = 1"));
        // The client goes before the guard. The other way round, the end of the guard would commit
        // the DELETE; here the connection goes back with its transaction still open.
        client = DbManager::Client();
        delete guard;
    }
    QString reused;
    {
        DbManager::Client plain = manager.open();
        QVERIFY(plain.exec("DELETE FROM p WHERE id = 2"));  // no enforcement: child stays
        reused = plain.connectionName();
    }
    {
        // The same connection, now enforcing.
        DbManager::Client enforcing = manager.open(DbManager::ForeignKeys::On);
        // Without this check the test could pass on a fresh connection and say nothing about
        // reuse.
        QCOMPARE(enforcing.connectionName(), reused);
        QVERIFY(enforcing.exec("DELETE FROM p WHERE id = 3"));
    }
    int enforced = -1;
    DbManager::Client plain = manager.open();
    QVERIFY(plain.exec("PRAGMA foreign_keys", [&](QSqlQuery &q) { enforced = q.next() ? q.value(0).toInt() : -1; }));
    QCOMPARE(enforced, 0);
    SqliteProbe probe(manager.path());
    QCOMPARE(probe.value("SELECT group_concat(id) FROM p").toString(), QString("1"));
    // Child 2 has lost its parent but is still there; child 3 went with its parent.
    QCOMPARE(probe.value("SELECT group_concat(p) FROM c ORDER BY p").toString(), QString("1,2"));
}

void TestDbManager::invalidClientFails()
{
    DbManager::Client empty;
    // Matched as exact text, which also fixes that the warning quotes the refused statement.
    QTest::ignoreMessage(QtWarningMsg, "Trying to execute SQL on invalid Client: SELECT 1");
    QVERIFY(!empty.exec("SELECT 1"));

    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    DbManager::Client taken = std::move(client);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid Client"));
    QVERIFY(!client.exec("SELECT 1"));  // NOLINT: moved-from use is the point
    // The move hands the connection over: taken works, while its source is now as invalid as a
    // default-built client.
    QVERIFY(taken.exec("SELECT 1"));
}

void TestDbManager::schemaVersion()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    // 0 is the version of a new database and -1 below the answer of an invalid client, so a caller
    // can tell an empty database from a failed read.
    QCOMPARE(client.getSchemaVersion(), 0);
    client.setSchemaVersion(15);
    QCOMPARE(client.getSchemaVersion(), 15);

    DbManager::Client empty;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid Client"));
    QCOMPARE(empty.getSchemaVersion(), -1);
}

void TestDbManager::namedAndListParameters()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (id INTEGER, name TEXT)"));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(client.exec("INSERT INTO t VALUES (:id, :name)", {{":id", i}, {":name", QString("n%1").arg(i)}}));

    // :id is a prefix of :ids: expansion must only touch the whole name.
    QList<int> found;
    // The list becomes one value per element inside the parentheses: 1, 3 and 4, less the 3 given
    // as :id, leaves 1 and 4.
    QVERIFY(client.exec("SELECT id FROM t WHERE id IN (:ids) AND id <> :id ORDER BY id",
                        {{":ids", QVariantList{1, 3, 4}}, {":id", 3}}, [&](QSqlQuery &q) {
                            while (q.next())
                                found << q.value(0).toInt();
                        }));
    QCOMPARE(found, (QList<int>{1, 4}));

    found.clear();
    // An empty list is a valid filter that matches nothing. The statement succeeds without rows,
    // so callers need no special case.
    QVERIFY(client.exec("SELECT id FROM t WHERE id IN (:ids)", {{":ids", QVariantList{}}}, [&](QSqlQuery &q) {
        while (q.next())
            found << q.value(0).toInt();
    }));
    QVERIFY(found.isEmpty());

    // A statement that changes nothing still succeeds.
    QVERIFY(client.exec("DELETE FROM t WHERE id = :id", {{":id", 99}}));
}

void TestDbManager::callbackMayRunStatements()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
    QVERIFY(client.exec("INSERT INTO t VALUES (1), (2)"));
    int inner = 0;
    // The outer query is still being read while the same client runs another, so the inner call
    // must not disturb its position. Rows 1 and 2 give 1 + 1 and 2 + 1, together 5; a lost row or
    // a failed inner statement would change the sum.
    QVERIFY(client.exec("SELECT x FROM t", [&](QSqlQuery &q) {
        while (q.next())
            client.exec("SELECT :x + 1", {{":x", q.value(0)}}, [&](QSqlQuery &r) {
                if (r.next())
                    inner += r.value(0).toInt();
            });
    }));
    QCOMPARE(inner, 5);
}

void TestDbManager::guardCommitsOrRollsBack()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (x INTEGER NOT NULL)"));
    // The probe has a connection of its own, so it sees only what the client has committed.
    SqliteProbe probe(manager.path());

    {
        DbManager::Transaction guard(client);
        QVERIFY(client.exec("INSERT INTO t VALUES (1)"));
        QCOMPARE(probe.value("SELECT count(*) FROM t").toInt(), 0);  // not yet visible
    }
    // commit() was not called: the end of the guard's scope commits when no statement under it has
    // failed.
    QCOMPARE(probe.value("SELECT count(*) FROM t").toInt(), 1);

    {
        DbManager::Transaction guard(client);
        QVERIFY(client.exec("INSERT INTO t VALUES (2)"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql"));
        // NULL breaks the NOT NULL rule, and this one failure dooms the whole transaction. Later
        // statements are refused, and the guard rolls back at its end, taking the valid row 2 with
        // it.
        QVERIFY(!client.exec("INSERT INTO t VALUES (NULL)"));
        // Skipped silently: no warning, nothing written.
        QVERIFY(!client.exec("INSERT INTO t VALUES (3)"));
    }
    QCOMPARE(probe.value("SELECT group_concat(x) FROM t").toString(), QString("1"));
    QVERIFY(client.exec("INSERT INTO t VALUES (4)"));  // the client is usable again
}

void TestDbManager::innerGuardIsInert()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
    SqliteProbe probe(manager.path());
    {
        DbManager::Transaction outer(client);
        {
            DbManager::Transaction inner(client);
            QVERIFY(client.exec("INSERT INTO t VALUES (1)"));
            // The inner guard does not own the transaction. Its commit() returns false and ends
            // nothing, so code with a guard of its own can run inside a larger transaction.
            QVERIFY(!inner.commit());
        }
        QCOMPARE(probe.value("SELECT count(*) FROM t").toInt(), 0);
        // The outer guard decides alone, so its rollback also takes the row inserted under the
        // inner one.
        QVERIFY(outer.rollback());
    }
    QCOMPARE(probe.value("SELECT count(*) FROM t").toInt(), 0);
}

void TestDbManager::commitAfterRollbackFails()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    DbManager::Transaction guard(client);
    // The first rollback ends the guard for good. After it both calls return false, as there is no
    // transaction left to end.
    QVERIFY(guard.rollback());
    QVERIFY(!guard.commit());
    QVERIFY(!guard.rollback());
}

void TestDbManager::failedBeginFailsTheGuard()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
    QVERIFY(client.exec("BEGIN"));  // a transaction the guard does not know of
    {
        // SQLite does not nest transactions, so the guard's own BEGIN fails. While this guard
        // lives, the client refuses statements; otherwise they would run without the protection
        // the caller asked for.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql: \"BEGIN IMMEDIATE\""));
        DbManager::Transaction guard(client);
        QVERIFY(!guard.isActive());
        QVERIFY(!client.exec("INSERT INTO t VALUES (1)"));
        QVERIFY(!guard.commit());
    }
    // This succeeds only while the first transaction is still open, so the failed guard has left
    // it alone. With the guard gone, the client takes statements again.
    QVERIFY(client.exec("ROLLBACK"));
    QVERIFY(client.exec("INSERT INTO t VALUES (2)"));
}

void TestDbManager::batchInsertsRows()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (a INTEGER, b TEXT)"));
    // Values are given by column: row i takes element i of both lists, which makes (1, x), (2, y)
    // and (3, z).
    QVERIFY(client.execBatch("INSERT INTO t VALUES (:a, :b)",
                             {{":a", QVariantList{1, 2, 3}}, {":b", QVariantList{"x", "y", "z"}}}));
    // Empty lists mean no rows, and that counts as success.
    QVERIFY(client.execBatch("INSERT INTO t VALUES (:a, :b)", {{":a", QVariantList{}}, {":b", QVariantList{}}}));
    SqliteProbe probe(manager.path());
    QCOMPARE(probe.value("SELECT group_concat(a || b, ',') FROM t").toString(), QString("1x,2y,3z"));
}

void TestDbManager::failureWarningMasksPassword()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (name TEXT, password TEXT, data BLOB, n INTEGER UNIQUE)"));
    const DbManager::Client::Parameters values{
        {":name", "north"}, {":password", "s3cret"}, {":data", QByteArray("\x01\xab", 2)}, {":n", 7}};
    // This insert takes the 7 in the UNIQUE column, so the second one with the same values is sure
    // to fail.
    QVERIFY(client.exec("INSERT INTO t VALUES (:name, :password, :data, :n)", values));
    // The pattern fixes how a failed statement is shown: values in place of parameters, text in
    // quotes, the blob as hex, and the password as three asterisks, which keeps it out of the log.
    // The line break and indentation in the statement below come out as a single space.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Can not execute sql: \"INSERT INTO t VALUES \\('north', '\\*\\*\\*', "
                                            "x'01ab', 7\\)\";\nError: .*UNIQUE"));
    QVERIFY(!client.exec("INSERT INTO t VALUES (:name,\n     :password, :data, :n)", values));
}

void TestDbManager::foreignKeysPerClient()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    DbManager::Client plain = manager.open();
    QVERIFY(createParentAndChild(plain, 2));
    QVERIFY(plain.exec("DELETE FROM p WHERE id = 1"));  // no enforcement: child stays

    // plain is still open, so both settings apply to one file at the same time. Parent 2 takes its
    // child along, so child 1 alone remains.
    DbManager::Client enforcing = manager.open(DbManager::ForeignKeys::On);
    QVERIFY(enforcing.exec("DELETE FROM p WHERE id = 2"));
    SqliteProbe probe(manager.path());
    QCOMPARE(probe.value("SELECT group_concat(p) FROM c").toString(), QString("1"));
}

void TestDbManager::removeWal()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    {
        DbManager::Client client = manager.open();
        QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
    }
    // SQLite gives these names to the companions of a WAL database. They are deleted beforehand to
    // show that remove() does not depend on them.
    QFile::remove(manager.path() + "-wal");
    QFile::remove(manager.path() + "-shm");
    QVERIFY(manager.remove());  // companions may be missing
    QVERIFY(!manager.exists());
    QVERIFY(!manager.remove());  // nothing left to remove

    // The same manager can open again after a removal. Creating t a second time works only if
    // nothing of the old database is left.
    DbManager::Client client = manager.open();
    QVERIFY(client.exec("CREATE TABLE t (x INTEGER)"));
    QVERIFY(QFile::exists(manager.path() + "-wal"));
    client = DbManager::Client();
    // Opening for writing creates or empties the file, so a companion exists when remove() runs,
    // whatever the end of the client has done to it.
    QFile(manager.path() + "-wal").open(QIODevice::WriteOnly);
    QVERIFY(manager.remove());
    QVERIFY(!QFile::exists(manager.path() + "-wal"));
}

// Two writers compete for one file, each with 20 rounds of 20 inserts. So 400 rows per thread must
// be there at the end, with none lost to a locked database.
void TestDbManager::twoThreadsWriteAtOnce()
{
    QTemporaryDir dir;
    DbManager manager(QDir(dir.path()), "db", DbManager::Wal);
    {
        DbManager::Client client = manager.open();
        QVERIFY(client.exec("CREATE TABLE t (thread INTEGER, n INTEGER)"));
    }
    std::atomic<int> failures{0};
    auto writer = [&](int id) {
        for (int round = 0; round < 20; ++round) {
            // A new client per round makes both threads take and give back connections at the same
            // time.
            DbManager::Client client = manager.open();
            // The guard starts with BEGIN IMMEDIATE, which takes the write lock before the read. A
            // deferred transaction would read first, and SQLite would refuse its write if the
            // other thread had committed in between.
            DbManager::Transaction guard(client);
            // Read, then write: the pattern that fails a deferred transaction under contention.
            int count = 0;
            client.exec("SELECT count(*) FROM t", [&](QSqlQuery &q) {
                if (q.next())
                    count = q.value(0).toInt();
            });
            for (int i = 0; i < 20; ++i)
                client.exec("INSERT INTO t VALUES (:t, :n)", {{":t", id}, {":n", count + i}});
            // The statements above are not checked one by one: a failed one fails the guard, so
            // commit() reports it. The counter is atomic because both threads raise it.
            if (!guard.commit())
                ++failures;
        }
    };
    QThread *a = QThread::create(writer, 1);
    QThread *b = QThread::create(writer, 2);
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    delete a;
    delete b;
    QCOMPARE(failures.load(), 0);
    SqliteProbe probe(manager.path());
    QCOMPARE(probe.value("SELECT count(*) FROM t WHERE thread = 1").toInt(), 400);
    QCOMPARE(probe.value("SELECT count(*) FROM t WHERE thread = 2").toInt(), 400);
}

// A QCoreApplication is enough here, as none of these tests needs a GUI.
QTEST_GUILESS_MAIN(TestDbManager)
#include "tst_dbmanager.moc"
