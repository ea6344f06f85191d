/*
 * Hands out SQLite connections to one database file, runs parameterised statements on them and
 * groups statements into transactions. open() returns a Client owning a connection, either an idle
 * one of the same thread from the pool or a new one; releasing the Client returns the connection
 * with its prepared statements. exec() and execBatch() prepare, bind and run a statement under the
 * client's mutex, then pass the result to the callback unlocked. A Transaction sets flags on its
 * Client that make statements after a failure refuse to run; it holds a plain pointer, so the
 * Client must outlive it.
 */
#include "storage/DbManager.h"

#include "core/OwnerOnly.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThreadStorage>
#include <QUuid>

#include <algorithm>
#include <thread>

Q_LOGGING_CATEGORY(dravinSql, "dravin.sql")

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// A placeholder is a colon and the word characters after it, never a part of a longer name.
QRegularExpression placeholderPattern(const QString &key)
{
    // The lookahead keeps the key ":id" from matching inside ":ids" or ":id0".
    return QRegularExpression(QRegularExpression::escape(key) + QStringLiteral("(?!\\w)"));
}

QString valueDebugText(const QVariant &value)
{
    // Tested before the type, because a null value still has one and would otherwise print as an
    // empty string or a zero.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::QString:
        return QStringLiteral("'%1'").arg(value.toString());
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &element : value.toList())
            parts << valueDebugText(element);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    default:
        return value.toString();
    }
}

// A password never reaches the log, whatever else of its statement does.
bool isSecret(const QString &placeholder)
{
    return placeholder.compare(QStringLiteral(":password"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Connections and their pool

struct DbManager::Client::CachedQuery
{
    QString text;
    // Part of the cache key together with the text: the mode is fixed before the statement is
    // prepared, so the same text in the other mode needs its own entry.
    bool forwardOnly = false;
    QSqlQuery query;
    bool inUse = false;  // its result is being walked by a callback
};

// An open connection and the statements prepared on it, which outlive the client that
// prepared them: the next operation on the thread finds them ready.
struct DbManager::Connection
{
    QSqlDatabase database;
    // Held by pointer so that an entry keeps its address while nested statements make the vector
    // grow; exec() uses a raw pointer to it across the callback.
    std::vector<std::unique_ptr<Client::CachedQuery>> queries;
    // The setting last asked for on this connection; open() compares it with the wanted one before
    // reuse.
    ForeignKeys foreignKeys = ForeignKeys::Off;
    // Qt allows a connection to be used only by the thread that created it, so the pool matches on
    // this id.
    std::thread::id thread = std::this_thread::get_id();

    ~Connection()
    {
        // Prepared statements go before their connection, and the handle before the registry entry.
        queries.clear();
        if (!database.isValid())
            return;
        const QString name = database.connectionName();
        database.close();
        // removeDatabase() warns of a connection still in use while a handle to it exists, so the
        // member is emptied first. The name was saved above because an empty handle no longer
        // knows it.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// The idle connections of one database file, by the thread that opened them. Shared by the
// manager and its clients, so a client outliving its manager still has somewhere to return
// to (which then closes it).
class DbManager::Pool : public std::enable_shared_from_this<DbManager::Pool>
{
public:
    std::unique_ptr<Connection> take();
    void giveBack(std::unique_ptr<Connection> connection);
    void closeIdle();
    void shutDown();
    void forgetThread(std::thread::id thread);

private:
    QMutex m_mutex;
    bool m_shutDown = false;
    // Guarded by m_mutex, like the flag above. A connection in use belongs to its client and is
    // not listed here.
    std::vector<std::unique_ptr<Connection>> m_idle;
};

namespace {

// Nested clients on one thread each hold a connection; more idle ones than this are closed.
constexpr std::size_t kMaxIdlePerThread = 4;

// Closes a thread's idle connections of every pool it used when the thread ends.
struct ThreadPools
{
    // Weak, so a thread's record of the pools it used does not keep a pool alive after its manager
    // and clients are gone.
    std::vector<std::weak_ptr<DbManager::Pool>> pools;
    ~ThreadPools();
};

// QThreadStorage rather than thread_local: it lets go before QThread::wait() returns.
QThreadStorage<ThreadPools *> threadPools;

} // namespace

ThreadPools::~ThreadPools()
{
    // Runs on the thread that is ending, so its own id names the connections to close.
    const std::thread::id thread = std::this_thread::get_id();
    for (const auto &weak : pools)
        if (const auto pool = weak.lock())
            pool->forgetThread(thread);
}

std::unique_ptr<DbManager::Connection> DbManager::Pool::take()
{
    const std::thread::id thread = std::this_thread::get_id();
    QMutexLocker locker(&m_mutex);
    // Searched from the back: the connection returned last is reused first.
    for (auto it = m_idle.rbegin(); it != m_idle.rend(); ++it) {
        if ((*it)->thread == thread) {
            std::unique_ptr<Connection> connection = std::move(*it);
            // A reverse iterator's base() lies one past its element: for index 2 it.base() is 3,
            // and next(it).base() is 2, the element to erase.
            m_idle.erase(std::next(it).base());
            return connection;
        }
    }
    // Null tells open() to make a new connection.
    return nullptr;
}

// Takes ownership in any case. On each early return the connection is destroyed with the
// parameter, which closes it, and by then the mutex is already released.
void DbManager::Pool::giveBack(std::unique_ptr<Connection> connection)
{
    const std::thread::id thread = std::this_thread::get_id();
    // Only a connection of this thread, open and outside any transaction, is kept.
    if (connection->thread != thread || !connection->database.isOpen())
        return;
    std::unique_ptr<Connection> surplus;
    {
        QMutexLocker locker(&m_mutex);
        if (m_shutDown)
            return;
        const auto ofThread = std::count_if(m_idle.begin(), m_idle.end(),
                                            [thread](const auto &idle) { return idle->thread == thread; });
        // A thread that already has four idle connections gets its fifth closed instead of kept.
        if (std::size_t(ofThread) >= kMaxIdlePerThread)
            return;
        m_idle.push_back(std::move(connection));
    }
    // QThreadStorage owns the object and deletes it when the thread finishes, which triggers
    // forgetThread() for the pools listed in it.
    if (!threadPools.hasLocalData())
        threadPools.setLocalData(new ThreadPools);
    auto &known = threadPools.localData()->pools;
    const bool registered = std::any_of(known.begin(), known.end(), [this](const auto &weak) {
        // Two weak pointers share an owner when neither orders before the other; this needs no
        // lock() and also works for expired ones.
        return !weak.owner_before(weak_from_this()) && !weak_from_this().owner_before(weak);
    });
    if (!registered) {
        // Expired entries are dropped whenever a new pool is added, so a long-lived thread does
        // not gather records of pools that are gone.
        known.erase(std::remove_if(known.begin(), known.end(), [](const auto &weak) { return weak.expired(); }),
                    known.end());
        known.push_back(weak_from_this());
    }
}

void DbManager::Pool::closeIdle()
{
    std::vector<std::unique_ptr<Connection>> closing;
    QMutexLocker locker(&m_mutex);
    // The list is only emptied under the mutex; the connections are closed when the local vector
    // goes, so other threads do not wait for that.
    closing.swap(m_idle);
    // Idle connections hold no statement open, so any thread may close them.
    locker.unlock();
}

void DbManager::Pool::shutDown()
{
    {
        QMutexLocker locker(&m_mutex);
        // Set before the idle ones are closed: a connection returned in between is then refused
        // instead of staying in the list. The lock ends first because closeIdle() takes the same
        // non-recursive mutex.
        m_shutDown = true;
    }
    closeIdle();
}

// Needed because a thread id may be reused once its thread has ended: a later thread could
// otherwise match a connection it did not open.
void DbManager::Pool::forgetThread(std::thread::id thread)
{
    std::vector<std::unique_ptr<Connection>> closing;
    QMutexLocker locker(&m_mutex);
    for (auto it = m_idle.begin(); it != m_idle.end();) {
        if ((*it)->thread == thread) {
            closing.push_back(std::move(*it));
            it = m_idle.erase(it);
        } else {
            ++it;
        }
    }
    locker.unlock();
}

namespace {
// Enough for every statement of one operation; the oldest idle one goes first.
constexpr std::size_t kMaxCachedQueries = 48;
}

// ---------------------------------------------------------------------------
// DbManager

DbManager::DbManager(const QDir &folder, const QString &fileName, int journalMode, QObject *parent)
    : QObject(parent)
    , m_name(fileName)
    , m_journalMode(journalMode)
    , m_pool(std::make_shared<Pool>())
{
    m_path = folder.absolutePath() + QLatin1Char('/') + fileName;
    // Both "main" and "main.sqlite" lead to the same file, main.sqlite.
    if (!m_path.endsWith(QLatin1String(".sqlite")))
        m_path += QLatin1String(".sqlite");
    OwnerOnly::makeFolder(folder.absolutePath());
}

DbManager::~DbManager()
{
    // Clients still in use share the pool and keep it alive; after this, the connections they
    // return are closed.
    m_pool->shutDown();
}

// An unknown number falls back to DELETE, which is also SQLite's own default.
QString DbManager::journalModeText(int journalMode)
{
    switch (journalMode) {
    case Truncate: return QStringLiteral("TRUNCATE");
    case Persist: return QStringLiteral("PERSIST");
    case Memory: return QStringLiteral("MEMORY");
    case Wal: return QStringLiteral("WAL");
    case Off: return QStringLiteral("OFF");
    default: return QStringLiteral("DELETE");
    }
}

DbManager::Client DbManager::open()
{
    return open(ForeignKeys::Off);
}

// Returns a client in every case, so callers must ask isOpen() or check the result of exec().
DbManager::Client DbManager::open(ForeignKeys foreignKeys)
{
    Client client;
    client.m_pool = m_pool;
    // On the heap because a QMutex cannot be moved, while a Client can.
    client.m_mutex = std::make_unique<QMutex>();
    if (m_blocked)
        return client; // closed: every statement fails and nothing reaches the file
    client.m_link = m_pool->take();
    if (client.m_link) {
        if (client.m_link->foreignKeys != foreignKeys) {
            client.exec(foreignKeys == ForeignKeys::On ? QStringLiteral("PRAGMA foreign_keys=ON")
                                                       : QStringLiteral("PRAGMA foreign_keys=OFF"));
            client.m_link->foreignKeys = foreignKeys;
        }
        return client;
    }

    // A random name per connection: threads opening connections at once never collide.
    const QString connectionName = m_name + QUuid::createUuid().toString(QUuid::WithBraces);
    client.m_link = std::make_unique<Connection>();
    client.m_link->database = QSqlDatabase::addDatabase(kDriver, connectionName);
    client.m_link->database.setDatabaseName(m_path);
    client.m_link->foreignKeys = foreignKeys;
    // The file holds station passwords: created the owner's alone, and SQLite gives its
    // journal files the same rights.
    OwnerOnly::makeFile(m_path);
    OwnerOnly::restrictFile(m_path + QStringLiteral("-wal"));
    OwnerOnly::restrictFile(m_path + QStringLiteral("-shm"));
    if (!client.m_link->database.open()) {
        // The client keeps its link to the unopened database, so lastError() can still tell the
        // reason; the pool later refuses the connection because it is not open.
        qWarning() << QStringLiteral("Can not open db [%1]!").arg(connectionName);
        return client;
    }
    // Sent before any transaction, since SQLite cannot switch to or from WAL inside one.
    client.exec(QStringLiteral("PRAGMA journal_mode = %1;").arg(journalModeText(m_journalMode)));
    // Nothing is sent for Off, as SQLite leaves enforcement off by default.
    if (foreignKeys == ForeignKeys::On)
        client.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    return client;
}

void DbManager::block()
{
    // Affects later calls of open() only: clients handed out before keep their connections.
    m_blocked = true;
    closeIdleConnections();
}

void DbManager::closeIdleConnections()
{
    m_pool->closeIdle();
}

bool DbManager::exists() const
{
    return QFile::exists(m_path);
}

bool DbManager::remove()
{
    // Idle connections hold the file open, which on Windows would prevent its deletion.
    closeIdleConnections();
    // Also false when there is no such file.
    bool removed = QFile::remove(m_path);
    if (m_journalMode == Wal) {
        // The companions exist only while connections are open or after a crash;
        // the database is gone once its own file is.
        for (const QString &suffix : {QStringLiteral("-shm"), QStringLiteral("-wal")}) {
            const QString companion = m_path + suffix;
            if (QFile::exists(companion) && !QFile::remove(companion))
                removed = false;
        }
    }
    return removed;
}

// Accepts the statement before or after list expansion, and copies it in one pass, so a value that
// itself contains ":name" is not substituted again. The result is meant for the log, not for
// running.
QString DbManager::queryDebugText(const QString &statement, const Client::Parameters &parameters)
{
    // This also matches inside a literal such as '12:30'; ":30" then has no parameter and is
    // written back unchanged.
    static const QRegularExpression placeholder(QStringLiteral(":\\w+"));
    QString text;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(statement);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        text += statement.mid(last, match.capturedStart() - last);
        const QString name = match.captured();
        last = match.capturedEnd();
        if (isSecret(name) && parameters.contains(name)) {
            text += QStringLiteral("'***'");
            continue;
        }
        const auto found = parameters.constFind(name);
        if (found != parameters.constEnd()) {
            text += valueDebugText(found.value());
            continue;
        }
        // An expanded list element (":ids0") is looked up in its list; a secret list stays masked.
        bool replaced = false;
        for (auto p = parameters.constBegin(); p != parameters.constEnd(); ++p) {
            if (p.value().metaType().id() != QMetaType::QVariantList || !name.startsWith(p.key()))
                continue;
            bool isIndex = false;
            // For the key ":ids", the name ":ids12" leaves "12" and so element 12. A remainder
            // that is empty or not a number fails the conversion, and the next list is tried.
            const int index = name.mid(p.key().size()).toInt(&isIndex);
            const QVariantList list = p.value().toList();
            if (isIndex && index >= 0 && index < list.size()) {
                text += isSecret(p.key()) ? QStringLiteral("'***'") : valueDebugText(list.at(index));
                replaced = true;
                break;
            }
        }
        if (!replaced)
            text += name;
    }
    text += statement.mid(last);
    // Puts a statement written over several lines on one log line; runs of spaces inside values
    // shrink as well.
    return text.simplified();
}

// ---------------------------------------------------------------------------
// DbManager::Client

DbManager::Client::Client() = default;

DbManager::Client::Client(Client &&other) noexcept
    : m_link(std::move(other.m_link))
    , m_pool(std::move(other.m_pool))
    , m_mutex(std::move(other.m_mutex))
    , m_inTransaction(other.m_inTransaction)
    , m_transactionOk(other.m_transactionOk)
    , m_forwardOnly(other.m_forwardOnly)
{
    // The source has lost its link and must not look as if it still had a transaction. A
    // Transaction guard keeps pointing at the source, so a client is not to be moved while a guard
    // is alive.
    other.m_inTransaction = false;
    other.m_transactionOk = true;
}

DbManager::Client &DbManager::Client::operator=(Client &&other) noexcept
{
    if (this != &other) {
        // The connection held so far is rolled back if needed and returned before the new one
        // takes its place.
        release();
        m_link = std::move(other.m_link);
        m_pool = std::move(other.m_pool);
        m_mutex = std::move(other.m_mutex);
        m_inTransaction = other.m_inTransaction;
        m_transactionOk = other.m_transactionOk;
        m_forwardOnly = other.m_forwardOnly;
        other.m_inTransaction = false;
        other.m_transactionOk = true;
    }
    return *this;
}

DbManager::Client::~Client()
{
    release();
}

// Shared by the destructor and move assignment; calling it on an empty client does nothing
// harmful, as each step tests or resets its member.
void DbManager::Client::release()
{
    if (m_link) {
        if (m_inTransaction && m_link->database.isOpen())
            m_link->database.rollback();
        // The flag is still set after the rollback above, so a connection abandoned in a
        // transaction is closed, not pooled. The same goes for one whose statement is still being
        // walked.
        const bool reusable = !m_inTransaction
            && std::none_of(m_link->queries.begin(), m_link->queries.end(),
                            [](const auto &cached) { return cached->inUse; });
        if (m_pool && reusable)
            m_pool->giveBack(std::move(m_link));
        // Already null when the pool took the connection; otherwise this closes it.
        m_link.reset();
    }
    m_pool.reset();
    m_mutex.reset();
    m_inTransaction = false;
    m_transactionOk = true;
}

QString DbManager::Client::connectionName() const
{
    return m_link ? m_link->database.connectionName() : QString();
}

bool DbManager::Client::isOpen() const
{
    return m_link && m_link->database.isValid() && m_link->database.isOpen();
}

void DbManager::Client::close()
{
    if (!m_link)
        return;
    // Statements must go before their connection closes. The link itself stays, so the name
    // remains known, while the pool will refuse the closed connection.
    m_link->queries.clear();
    if (m_link->database.isValid())
        m_link->database.close();
}

QSqlError DbManager::Client::lastError() const
{
    // Reports errors of the connection, such as a failed open or commit; the error of a single
    // statement is written to the log by exec().
    return m_link ? m_link->database.lastError() : QSqlError();
}

// The caller holds the client's mutex. On failure it returns null with the reason in the error
// text, and nothing is cached.
DbManager::Client::CachedQuery *DbManager::Client::preparedQuery(const QString &text, QString *error)
{
    for (const auto &cached : m_link->queries) {
        // An entry in use is passed over, so a callback that runs the same text again gets a
        // second statement and does not reset the one it is walking.
        if (!cached->inUse && cached->forwardOnly == m_forwardOnly && cached->text == text)
            return cached.get();
    }
    auto cached = std::make_unique<CachedQuery>();
    cached->text = text;
    cached->forwardOnly = m_forwardOnly;
    cached->query = QSqlQuery(m_link->database);
    // Has to precede prepare(), as the mode of a prepared statement is no longer changed.
    cached->query.setForwardOnly(m_forwardOnly);
    if (!cached->query.prepare(text)) {
        *error = cached->query.lastError().text();
        return nullptr;
    }
    if (m_link->queries.size() >= kMaxCachedQueries) {
        // The first idle entry is the one prepared earliest, however recently it ran. If all 48
        // are in use, none is removed and the list grows past the limit.
        const auto idle = std::find_if(m_link->queries.begin(), m_link->queries.end(),
                                       [](const auto &query) { return !query->inUse; });
        if (idle != m_link->queries.end())
            m_link->queries.erase(idle);
    }
    m_link->queries.push_back(std::move(cached));
    return m_link->queries.back().get();
}

bool DbManager::Client::exec(const QString &statement, const OnResult &onResult)
{
    return exec(statement, Parameters(), onResult);
}

// False means the statement did not run or its forward-only walk failed; the callback is called
// only after a successful execution.
bool DbManager::Client::exec(const QString &statement, const Parameters &parameters, const OnResult &onResult)
{
    if (!isOpen()) {
        qWarning().noquote() << "Trying to execute SQL on invalid Client:" << statement;
        return false;
    }

    CachedQuery *cached = nullptr;
    QString text = statement;
    {
        QMutexLocker locker(m_mutex.get());
        // After one failure in a transaction the remaining statements are refused without a
        // message. Outside a transaction the flag is ignored.
        if (m_inTransaction && !m_transactionOk)
            return false;

        // A list parameter becomes one placeholder per element: IN (:ids) -> IN (:ids0,:ids1).
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
            if (it.value().metaType().id() != QMetaType::QVariantList)
                continue;
            QStringList names;
            // An empty list yields IN (), which SQLite accepts as matching nothing. Lists of
            // different lengths give different texts, so each length is cached as its own
            // statement.
            const qsizetype count = it.value().toList().size();
            for (qsizetype i = 0; i < count; ++i)
                names << it.key() + QString::number(i);
            text.replace(placeholderPattern(it.key()), names.join(QLatin1Char(',')));
        }

        QString error;
        cached = preparedQuery(text, &error);
        if (!cached) {
            m_transactionOk = false;
            qWarning().noquote() << QStringLiteral("Can not prepare sql: \"%1\";\nError: %2")
                                        .arg(queryDebugText(text, parameters), error);
            return false;
        }
        QSqlQuery &query = cached->query;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
            if (it.value().metaType().id() == QMetaType::QVariantList) {
                const QVariantList list = it.value().toList();
                // The numbering must match the names made during expansion: ":ids" with two
                // elements binds ":ids0" and ":ids1".
                for (qsizetype i = 0; i < list.size(); ++i)
                    query.bindValue(it.key() + QString::number(i), list.at(i));
            } else {
                query.bindValue(it.key(), it.value());
            }
        }
        if (dravinSql().isDebugEnabled())
            qCDebug(dravinSql).noquote() << queryDebugText(text, parameters);
        if (!query.exec()) {
            m_transactionOk = false;
            qWarning().noquote() << QStringLiteral("Can not execute sql: \"%1\";\nError: %2")
                                        .arg(queryDebugText(text, parameters), query.lastError().text());
            // The entry stays cached and idle, so the next call with the same text can use it
            // again.
            query.finish();
            return false;
        }
        // Set while the mutex is still held, so a nested statement neither picks nor evicts this
        // entry during the callback.
        cached->inUse = true;
    }

    return deliverResult(cached, text, parameters, onResult);
}

// Runs the statement once per row, with each parameter holding one column as a list: ":id" = (1,
// 2) and ":name" = (a, b) make two runs. Qt requires lists of equal length, and lists are not
// expanded for IN here.
bool DbManager::Client::execBatch(const QString &statement, const Parameters &parameters, const OnResult &onResult)
{
    if (!isOpen()) {
        qWarning() << "Trying to execute SQL on invalid Client:" << statement;
        return false;
    }

    bool anyRows = false;
    // A value that is not a list converts to an empty one and so adds no rows.
    for (const QVariant &value : parameters)
        anyRows = anyRows || !value.toList().isEmpty();

    CachedQuery *cached = nullptr;
    {
        QMutexLocker locker(m_mutex.get());
        if (m_inTransaction && !m_transactionOk)
            return false;
        QString error;
        cached = preparedQuery(statement, &error);
        if (!cached) {
            m_transactionOk = false;
            qWarning() << QStringLiteral("Can not prepare sql: \"%1\";\nError: %2").arg(statement, error);
            return false;
        }
        // Without rows the statement has still been prepared, so a mistake in its text is
        // reported; the call then succeeds without running the callback.
        if (!anyRows)
            return true;
        QSqlQuery &query = cached->query;
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            query.bindValue(it.key(), it.value().toList());
        if (dravinSql().isDebugEnabled())
            qCDebug(dravinSql).noquote() << queryDebugText(statement, parameters);
        if (!query.execBatch()) {
            m_transactionOk = false;
            qWarning().noquote() << QStringLiteral("Can not execute sql: \"%1\";\nError: %2")
                                        .arg(queryDebugText(statement, parameters), query.lastError().text());
            query.finish();
            return false;
        }
        cached->inUse = true;
    }

    return deliverResult(cached, statement, parameters, onResult);
}

// The entry's address holds through nested statements, but the callback must not call close(),
// which destroys the statement being walked. If the callback throws, the entry stays marked as in
// use, and release() closes the connection instead of pooling it.
bool DbManager::Client::deliverResult(CachedQuery *cached, const QString &text, const Parameters &parameters,
                                      const OnResult &onResult)
{
    // Unlocked: the callback may run further statements on this client.
    bool ok = true;
    if (onResult) {
        onResult(cached->query);
        // Rows are fetched as the callback steps through them, so an error can appear after exec()
        // succeeded. It then counts like any failed statement of the transaction.
        if (m_forwardOnly && cached->query.lastError().type() != QSqlError::NoError) {
            m_transactionOk = false;
            qWarning().noquote() << QStringLiteral("Forward only query failed: \"%1\";\nError: %2")
                                        .arg(queryDebugText(text, parameters), cached->query.lastError().text());
            ok = false;
        }
    }
    // Reset the statement so it holds no read snapshot between uses.
    cached->query.finish();
    cached->inUse = false;
    return ok;
}

// Tells a failure, -1, from a database whose version was never set, which reads 0.
int DbManager::Client::getSchemaVersion()
{
    int version = -1;
    const bool ok = exec(QStringLiteral("PRAGMA user_version;"), [&version](QSqlQuery &query) {
        if (query.next()) {
            bool isNumber = false;
            const int value = query.value(0).toInt(&isNumber);
            if (isNumber)
                version = value;
        }
    });
    return ok ? version : -1;
}

void DbManager::Client::setSchemaVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

// ---------------------------------------------------------------------------
// DbManager::Transaction

DbManager::Transaction::Transaction(Client &client, Mode mode)
    : m_client(&client)
{
    if (client.m_inTransaction)
        return;  // inert: the statements join the outer transaction
    m_finished = false;
    client.m_inTransaction = true;
    // An earlier failure outside any transaction may have left this false, and with the flag above
    // set, exec() would then refuse the BEGIN itself.
    client.m_transactionOk = true;
    // Immediate takes SQLite's write lock at once; a plain BEGIN leaves that to the first write,
    // which can then find the file locked.
    m_began = client.exec(mode == Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    if (!m_began) {
        // Nothing runs outside the transaction the caller asked for: every statement
        // of this guard now fails, and so does its commit.
        client.m_transactionOk = false;
    }
}

DbManager::Transaction::~Transaction()
{
    // Leaving the scope commits when no statement failed, so a caller that wants to give up its
    // changes must call rollback(). If the client was released meanwhile, its flag is down and
    // nothing happens.
    if (!m_finished && m_client->m_inTransaction)
        end(m_client->m_transactionOk);
}

bool DbManager::Transaction::commit()
{
    return end(true);
}

bool DbManager::Transaction::rollback()
{
    return end(false);
}

// Returns false, without touching the database, for a guard that is inert or already ended.
bool DbManager::Transaction::end(bool commit)
{
    if (m_finished || !m_client->m_inTransaction)
        return false;
    // Set first, so that the destructor does not end the transaction a second time.
    m_finished = true;
    if (!m_began) {
        // BEGIN failed, so there is nothing to commit or roll back; the flags are cleared to let
        // the client run statements again.
        m_client->m_inTransaction = false;
        m_client->m_transactionOk = true;
        return false;
    }
    bool ok = false;
    {
        QMutexLocker locker(m_client->m_mutex.get());
        ok = commit ? m_client->m_link->database.commit() : m_client->m_link->database.rollback();
    }
    if (!ok) {
        // The error is read before the rollback below, which could replace it.
        qWarning().noquote() << (commit ? "Can not commit transaction:" : "Can not roll back transaction:")
                             << m_client->m_link->database.lastError().text();
        // A failed COMMIT leaves SQLite's transaction open; end it so the client stays usable.
        if (commit) {
            QMutexLocker locker(m_client->m_mutex.get());
            m_client->m_link->database.rollback();
        }
    }
    m_client->m_inTransaction = false;
    m_client->m_transactionOk = true;
    // Still false after a failed commit, even if the rollback that followed succeeded.
    return ok;
}
