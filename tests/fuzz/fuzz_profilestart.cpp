// What a start reads of a profile: the root's profiles.json, then the rows of the profile's
// database (stations with their schedules, tariffs and positions, sent-message counters, log
// entries, lamps and lines), whatever another tool or a damaged disk left in them.
//
// Input: the text of profiles.json, a zero byte, then rows. A row is a table byte, then per
// column a kind byte (null, integer, real, text, blob) and its value (8 bytes for numbers, a
// length byte and that many bytes for text and blobs).
#include "FuzzSupport.h"

#include "profile/ProfilesManager.h"
#include "storage/PIRUNDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

struct Table
{
    QString name;
    QStringList columns;
};

// Reads the input front to back; past its end every read gives zeros.
class Reader
{
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    QByteArray take(size_t count)
    {
        count = std::min(count, m_size - std::min(m_pos, m_size));
        const QByteArray result(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(count));
        m_pos += count;
        return result;
    }
    qint64 number()
    {
        QByteArray raw = take(8);
        raw.resize(8, '\0');
        return qFromLittleEndian<qint64>(raw.constData());
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

QVariant value(Reader &reader)
{
    switch (reader.byte() % 5) {
    case 0: return QVariant();
    case 1: return reader.number();
    case 2: {
        const qint64 bits = reader.number();
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }
    case 3: return QString::fromUtf8(reader.take(reader.byte()));
    default: return reader.take(reader.byte());
    }
}

// A database at the current schema, made once; every run starts from a copy of it.
QString templateDatabase(const QString &home, std::vector<Table> *tables)
{
    const QString folder = home + QStringLiteral("/template");
    { PIRUNDatabase database(folder); }
    const QString path = folder + QLatin1Char('/') + PIRUNDatabase::fileName();
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template"));
    connection.setDatabaseName(path);
    connection.open();
    QSqlQuery query(connection);
    query.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (query.next())
        tables->push_back({query.value(0).toString(), {}});
    for (Table &table : *tables) {
        query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table.name));
        while (query.next())
            table.columns << query.value(1).toString();
    }
    query.finish();
    connection.close();
    return path;
}

void insertRows(const QString &path, const std::vector<Table> &tables, Reader &reader)
{
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
    connection.setDatabaseName(path);
    connection.open();
    {
        QSqlQuery query(connection);
        query.exec(QStringLiteral("BEGIN"));
        for (int rows = 0; !reader.atEnd() && rows < 64; ++rows) {
            const Table &table = tables[reader.byte() % tables.size()];
            QStringList marks;
            for (qsizetype i = 0; i < table.columns.size(); ++i)
                marks << QStringLiteral("?");
            query.prepare(QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                              .arg(table.name, table.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            for (qsizetype i = 0; i < table.columns.size(); ++i)
                query.addBindValue(value(reader));
            query.exec();
        }
        query.exec(QStringLiteral("COMMIT"));
    }
    connection.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString home = FuzzSupport::dataHome();
    static std::vector<Table> tables;
    static const QString original = templateDatabase(home, &tables);
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray profilesJson = split < 0 ? input : input.left(split);

    // profiles.json as the start reads it.
    {
        ProfilesManager probe(QStringLiteral("default"));
        QDir().mkpath(probe.profilesRoot().path());
        FuzzSupport::writeFile(probe.profilesRoot().filePath(QStringLiteral("profiles.json")),
                               reinterpret_cast<const uint8_t *>(profilesJson.constData()), size_t(profilesJson.size()));
    }
    {
        ProfilesManager profiles(QString(), nullptr);
        if (!ProfilesManager::isValidProfileName(profiles.currentProfile()))
            qFatal("profiles.json led outside the profiles root");
        profiles.profiles();
    }

    // The rows, as the lists and the map read them at start.
    const QString folder = home + QStringLiteral("/run");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + PIRUNDatabase::fileName();
    QFile::copy(original, path);
    if (split >= 0) {
        Reader reader(data + split + 1, size - size_t(split) - 1);
        insertRows(path, tables, reader);
    }
    PIRUNDatabase database(folder);
    database.getStations();
    database.getStationsSortOrder();
    database.getSentMessagesOfAll(QDateTime::currentDateTime().addDays(-30));
    database.getLogEntries();
    database.getMapLamps();
    database.getMapLines();
    return 0;
}
