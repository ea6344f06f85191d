// The system log's operations of PIRUNDatabase (table SystemLog).
#include "storage/PIRUNDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariantList>

namespace {
// The text columns are NOT NULL: a null string (no station) is stored as an empty text.
QVariant notNullText(const QString &text)
{
    // Both statement columns are named in the INSERT, so their DEFAULT '' would not step in: a
    // null QString would be bound as NULL and the NOT NULL constraint would refuse the row.
    return text.isNull() ? QVariant(QLatin1String("")) : QVariant(text);
}
} // namespace

// The message column holds a JSON array with one string per line. An empty list becomes an empty
// array, which logMessageFromJson turns back into an empty list.
QByteArray PIRUNDatabase::logMessageToJson(const QStringList &lines)
{
    return QJsonDocument(QJsonArray::fromStringList(lines)).toJson(QJsonDocument::Indented);
}

// Inverse of logMessageToJson. Text that does not parse, or that parses to something other than an
// array, gives an empty list with no warning, so a bare text such as Door open would be lost here;
// updateSchemaV14toV15 wraps the older rows for that reason.
QStringList PIRUNDatabase::logMessageFromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QStringList lines;
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return lines;
    const QJsonArray array = document.array();
    // Going through QVariant turns numbers and booleans into text as well: an element 5 is read as
    // "5", where QJsonValue::toString would give an empty string.
    for (const QJsonValue &value : array)
        lines << value.toVariant().toString();
    return lines;
}

// The SELECT has no ORDER BY, so a caller that needs the entries by time must sort them. A failed
// query is not reported apart from an empty table, since the vector is the one result.
std::vector<LogMessage> PIRUNDatabase::getLogEntries() const
{
    std::vector<LogMessage> entries;
    DbManager::Client client = openClient();
    client.setForwardOnly(true);  // rows are read once: no cached result set
    client.exec(QStringLiteral("SELECT id, phone, station_name, type, message, timedate, seen FROM SystemLog"),
                [&entries](QSqlQuery &query) {
                    while (query.next()) {
                        // The indexes follow the column list of the SELECT, so the two must change
                        // together. Times are kept as whole seconds since the epoch, matching what
                        // addLogEntries writes.
                        LogMessage entry(query.value(1).toString(), query.value(2).toString(), query.value(3).toInt(),
                                         logMessageFromJson(query.value(4).toByteArray()),
                                         QDateTime::fromSecsSinceEpoch(query.value(5).toLongLong()));
                        entry.seen = query.value(6).toInt() == 1;
                        entry.id = query.value(0).toLongLong();
                        entries.push_back(std::move(entry));
                    }
                });
    return entries;
}

// Returns the new row ids in the order of the entries, or an empty vector when nothing was given
// or the write failed.
std::vector<qint64> PIRUNDatabase::addLogEntries(const std::vector<LogMessage> &entries)
{
    if (entries.empty())
        return {};
    // One list per column: position i in each of them belongs to entries[i], so every entry must
    // append to all six.
    QVariantList phones, names, types, messages, times, seen;
    for (const LogMessage &entry : entries) {
        phones << notNullText(entry.phone);
        names << notNullText(entry.stationName);
        types << entry.type;
        messages << logMessageToJson(entry.message);
        times << qint64(entry.time.toSecsSinceEpoch());
        seen << (entry.seen ? 1 : 0);
    }
    DbManager::Client client = openClient();
    // One write transaction: one sync for the whole batch, and row ids that follow each other,
    // so the last id tells every entry its own.
    DbManager::Transaction transaction(client);
    qint64 lastId = 0;
    const bool inserted = client.execBatch(
        QStringLiteral("INSERT INTO SystemLog (phone, station_name, type, message, timedate, seen) "
                       "VALUES (:phone, :station_name, :type, :message, :timedate, :seen)"),
        {{QStringLiteral(":phone"), phones},
         {QStringLiteral(":station_name"), names},
         {QStringLiteral(":type"), types},
         {QStringLiteral(":message"), messages},
         {QStringLiteral(":timedate"), times},
         {QStringLiteral(":seen"), seen}},
        [&lastId](QSqlQuery &query) { lastId = query.lastInsertId().toLongLong(); });
    // The order of the tests matters: the commit is tried only after the batch has gone in and has
    // given a usable last id.
    if (!inserted || lastId <= 0 || !transaction.commit())
        return {};
    std::vector<qint64> ids;
    ids.reserve(entries.size());
    // With three entries and a last id of 12 this starts at 12 - 3 + 1 = 10 and gives 10, 11 and
    // 12. The cast keeps the arithmetic signed.
    for (qint64 id = lastId - qint64(entries.size()) + 1; id <= lastId; ++id)
        ids.push_back(id);
    return ids;
}

void PIRUNDatabase::updateLogEntry(const LogMessage &entry)
{
    updateLogEntries({entry});
}

// Only the message and the seen mark are rewritten; changes to an entry's phone, name, type or
// time do not reach the table.
void PIRUNDatabase::updateLogEntries(const std::vector<LogMessage> &entries)
{
    QVariantList messages, seen, ids;
    for (const LogMessage &entry : entries) {
        if (entry.id <= 0)
            continue; // never stored: there is no row to update
        messages << logMessageToJson(entry.message);
        seen << (entry.seen ? 1 : 0);
        ids << entry.id;
    }
    // Reached with no ids when the input is empty or when each entry lacked a row id; no
    // connection is opened then.
    if (ids.isEmpty())
        return;
    DbManager::Client client = openClient();
    DbManager::Transaction transaction(client);
    client.execBatch(QStringLiteral("UPDATE SystemLog SET message = :message, seen = :seen WHERE id = :id"),
                     {{QStringLiteral(":message"), messages}, {QStringLiteral(":seen"), seen}, {QStringLiteral(":id"), ids}});
}

// Unlike purgeSystemLog this has no condition, so recent entries and alerts not yet seen go too.
bool PIRUNDatabase::clearLogEntries()
{
    DbManager::Client client = openClient();
    return client.exec(QStringLiteral("DELETE FROM SystemLog"));
}
