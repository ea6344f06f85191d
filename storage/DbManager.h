#pragma once

#include <QDir>
#include <QLoggingCategory>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QMutex;
class QSqlQuery;

// SQL tracing; switched off by the start-up filter rules.
Q_DECLARE_LOGGING_CATEGORY(dravinSql)

// One SQLite database file. Hands out clients that live for one operation on the thread
// that opened them. A client borrows an open connection of its thread and gives it back when
// it goes, so the next operation on that thread skips opening the file and re-reading the
// schema, and finds its statements already prepared. No connection is used by two threads
// or by two live clients; the idle ones close with their thread or with the manager.
class DbManager : public QObject
{
    Q_OBJECT
public:
    enum JournalMode { Delete = 0, Truncate = 1, Persist = 2, Memory = 3, Wal = 4, Off = 5 };

    // Whether a client enforces foreign keys. Data operations do; the schema steps
    // must not (rebuilding a parent table would cascade into its children).
    enum class ForeignKeys { Off, On };

    struct Connection;
    class Pool;

    // One named connection, borrowed for one use and given back when it goes out of scope.
    class Client
    {
    public:
        using Parameters = QMap<QString, QVariant>;
        using OnResult = std::function<void(QSqlQuery &)>;

        Client();
        Client(Client &&other) noexcept;
        Client &operator=(Client &&other) noexcept;
        Client(const Client &) = delete;
        Client &operator=(const Client &) = delete;
        ~Client();

        bool exec(const QString &statement, const Parameters &parameters, const OnResult &onResult = {});
        bool exec(const QString &statement, const OnResult &onResult = {});
        // Runs the statement once per list position; every parameter value is a list.
        bool execBatch(const QString &statement, const Parameters &parameters, const OnResult &onResult = {});

        int getSchemaVersion();
        void setSchemaVersion(int version);

        bool isOpen() const;
        void close();
        QSqlError lastError() const;
        void setForwardOnly(bool forwardOnly) { m_forwardOnly = forwardOnly; }
        bool forwardOnly() const { return m_forwardOnly; }
        bool inTransaction() const { return m_inTransaction; }
        QString connectionName() const;

    private:
        friend class DbManager;
        friend class Transaction;
        friend struct Connection;

        struct CachedQuery;
        CachedQuery *preparedQuery(const QString &text, QString *error);
        // Hands a run statement's rows to the callback, then resets the statement.
        bool deliverResult(CachedQuery *cached, const QString &text, const Parameters &parameters,
                           const OnResult &onResult);
        void release();

        std::unique_ptr<Connection> m_link;
        std::shared_ptr<Pool> m_pool;
        std::unique_ptr<QMutex> m_mutex;
        bool m_inTransaction = false;
        bool m_transactionOk = true;
        bool m_forwardOnly = false;
    };

    // Scope guard of one transaction on a client. Ends with a commit when every
    // statement succeeded and with a rollback otherwise, unless ended by hand.
    // A guard made while the client is already in a transaction is inert: the
    // outer guard decides.
    class Transaction
    {
    public:
        // Immediate takes the write lock at once, so two writers on different
        // threads queue on SQLite's busy handler instead of failing on a lock
        // upgrade; Deferred suits read-only snapshots.
        enum Mode { Immediate, Deferred };

        explicit Transaction(Client &client, Mode mode = Immediate);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

        bool commit();
        bool rollback();
        // False when BEGIN failed: every statement of the guard then fails.
        bool isActive() const { return m_began; }

    private:
        bool end(bool commit);

        Client *m_client = nullptr;
        bool m_finished = true;
        bool m_began = false;
    };

    DbManager(const QDir &folder, const QString &fileName, int journalMode, QObject *parent = nullptr);
    // Closes the idle connections; clients still out keep working and close their own.
    ~DbManager() override;

    QString name() const { return m_name; }
    QString path() const { return m_path; }
    int journalMode() const { return m_journalMode; }

    static QString journalModeText(int journalMode);
    // The statement as run, each placeholder replaced by its bound value (passwords masked).
    static QString queryDebugText(const QString &statement, const Client::Parameters &parameters);

public slots:
    DbManager::Client open();
    bool exists() const;
    bool remove();

public:
    Client open(ForeignKeys foreignKeys);
    // Closes every idle connection now (before the file is removed or replaced).
    void closeIdleConnections();
    // For a file that must not be written (damaged): every client opened from now on is closed,
    // so each statement fails with a warning and nothing touches the file.
    void block();
    bool blocked() const { return m_blocked; }

private:
    QString m_name;
    QString m_path;
    int m_journalMode = Delete;
    std::shared_ptr<Pool> m_pool;
    std::atomic<bool> m_blocked{false};
};

Q_DECLARE_METATYPE(DbManager::Client)
