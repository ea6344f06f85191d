#include "storage/DbManager.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

Q_LOGGING_CATEGORY(dravinSql, "dravin.sql")

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// A placeholder is a colon and the word characters after it, never a part of a longer name.
QRegularExpression placeholderPattern(const QString &key)
{
    return QRegularExpression(QRegularExpression::escape(key) + QStringLiteral("(?!\\w)"));
}

QString valueDebugText(const QVariant &value)
{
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
// DbManager

DbManager::DbManager(const QDir &folder, const QString &fileName, int journalMode, QObject *parent)
    : QObject(parent)
    , m_name(fileName)
    , m_journalMode(journalMode)
{
    m_path = folder.absolutePath() + QLatin1Char('/') + fileName;
    if (!m_path.endsWith(QLatin1String(".sqlite")))
        m_path += QLatin1String(".sqlite");
    QDir(folder).mkpath(QStringLiteral("."));
}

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

DbManager::Client DbManager::open(ForeignKeys foreignKeys)
{
    // A random name per client: threads opening clients at once never collide.
    const QString connectionName = m_name + QUuid::createUuid().toString(QUuid::WithBraces);
    Client client;
    client.m_connection = QSqlDatabase::addDatabase(kDriver, connectionName);
    client.m_connection.setDatabaseName(m_path);
    client.m_mutex = std::make_unique<QMutex>();
    if (!client.m_connection.open()) {
        qWarning() << QStringLiteral("Can not open db [%1]!").arg(connectionName);
        return client;
    }
    client.exec(QStringLiteral("PRAGMA journal_mode = %1;").arg(journalModeText(m_journalMode)));
    if (foreignKeys == ForeignKeys::On)
        client.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    return client;
}

bool DbManager::exists() const
{
    return QFile::exists(m_path);
}

bool DbManager::remove()
{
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

QString DbManager::queryDebugText(const QString &statement, const Client::Parameters &parameters)
{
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
    return text.simplified();
}

// ---------------------------------------------------------------------------
// DbManager::Client

struct DbManager::Client::CachedQuery
{
    QString text;
    bool forwardOnly = false;
    QSqlQuery query;
    bool inUse = false;  // its result is being walked by a callback
};

namespace {
// Enough for every statement of one operation; the oldest idle one goes first.
constexpr std::size_t kMaxCachedQueries = 48;
}

DbManager::Client::Client() = default;

DbManager::Client::Client(Client &&other) noexcept
    : m_connection(std::move(other.m_connection))
    , m_queries(std::move(other.m_queries))
    , m_mutex(std::move(other.m_mutex))
    , m_inTransaction(other.m_inTransaction)
    , m_transactionOk(other.m_transactionOk)
    , m_forwardOnly(other.m_forwardOnly)
{
    other.m_connection = QSqlDatabase();
    other.m_queries.clear();
    other.m_inTransaction = false;
    other.m_transactionOk = true;
}

DbManager::Client &DbManager::Client::operator=(Client &&other) noexcept
{
    if (this != &other) {
        release();
        m_connection = std::move(other.m_connection);
        m_queries = std::move(other.m_queries);
        m_mutex = std::move(other.m_mutex);
        m_inTransaction = other.m_inTransaction;
        m_transactionOk = other.m_transactionOk;
        m_forwardOnly = other.m_forwardOnly;
        other.m_connection = QSqlDatabase();
        other.m_queries.clear();
        other.m_inTransaction = false;
        other.m_transactionOk = true;
    }
    return *this;
}

DbManager::Client::~Client()
{
    release();
}

void DbManager::Client::release()
{
    // Prepared statements go before their connection.
    m_queries.clear();
    if (m_connection.isValid()) {
        const QString name = m_connection.connectionName();
        if (m_connection.isOpen())
            m_connection.close();
        // The handle must be dropped before the registry forgets the connection.
        m_connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    m_mutex.reset();
}

QString DbManager::Client::connectionName() const
{
    return m_connection.connectionName();
}

bool DbManager::Client::isOpen() const
{
    return m_connection.isValid() && m_connection.isOpen();
}

void DbManager::Client::close()
{
    m_queries.clear();
    if (m_connection.isValid())
        m_connection.close();
}

QSqlError DbManager::Client::lastError() const
{
    return m_connection.lastError();
}

DbManager::Client::CachedQuery *DbManager::Client::preparedQuery(const QString &text, QString *error)
{
    for (const auto &cached : m_queries) {
        if (!cached->inUse && cached->forwardOnly == m_forwardOnly && cached->text == text)
            return cached.get();
    }
    auto cached = std::make_unique<CachedQuery>();
    cached->text = text;
    cached->forwardOnly = m_forwardOnly;
    cached->query = QSqlQuery(m_connection);
    cached->query.setForwardOnly(m_forwardOnly);
    if (!cached->query.prepare(text)) {
        *error = cached->query.lastError().text();
        return nullptr;
    }
    if (m_queries.size() >= kMaxCachedQueries) {
        const auto idle = std::find_if(m_queries.begin(), m_queries.end(),
                                       [](const auto &query) { return !query->inUse; });
        if (idle != m_queries.end())
            m_queries.erase(idle);
    }
    m_queries.push_back(std::move(cached));
    return m_queries.back().get();
}

bool DbManager::Client::exec(const QString &statement, const OnResult &onResult)
{
    return exec(statement, Parameters(), onResult);
}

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
        if (m_inTransaction && !m_transactionOk)
            return false;

        // A list parameter becomes one placeholder per element: IN (:ids) -> IN (:ids0,:ids1).
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
            if (it.value().metaType().id() != QMetaType::QVariantList)
                continue;
            QStringList names;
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
            query.finish();
            return false;
        }
        cached->inUse = true;
    }

    return deliverResult(cached, text, parameters, onResult);
}

bool DbManager::Client::execBatch(const QString &statement, const Parameters &parameters, const OnResult &onResult)
{
    if (!isOpen()) {
        qWarning() << "Trying to execute SQL on invalid Client:" << statement;
        return false;
    }

    bool anyRows = false;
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

bool DbManager::Client::deliverResult(CachedQuery *cached, const QString &text, const Parameters &parameters,
                                      const OnResult &onResult)
{
    // Unlocked: the callback may run further statements on this client.
    bool ok = true;
    if (onResult) {
        onResult(cached->query);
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
    client.m_transactionOk = true;
    m_began = client.exec(mode == Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    if (!m_began) {
        // Nothing runs outside the transaction the caller asked for: every statement
        // of this guard now fails, and so does its commit.
        client.m_transactionOk = false;
    }
}

DbManager::Transaction::~Transaction()
{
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

bool DbManager::Transaction::end(bool commit)
{
    if (m_finished || !m_client->m_inTransaction)
        return false;
    m_finished = true;
    if (!m_began) {
        m_client->m_inTransaction = false;
        m_client->m_transactionOk = true;
        return false;
    }
    bool ok = false;
    {
        QMutexLocker locker(m_client->m_mutex.get());
        ok = commit ? m_client->m_connection.commit() : m_client->m_connection.rollback();
    }
    if (!ok) {
        qWarning().noquote() << (commit ? "Can not commit transaction:" : "Can not roll back transaction:")
                             << m_client->m_connection.lastError().text();
        // A failed COMMIT leaves SQLite's transaction open; end it so the client stays usable.
        if (commit) {
            QMutexLocker locker(m_client->m_mutex.get());
            m_client->m_connection.rollback();
        }
    }
    m_client->m_inTransaction = false;
    m_client->m_transactionOk = true;
    return ok;
}
