#pragma once

// Raw reads of a profile's tables with the sqlite3 C API, decoding the same values the program
// decodes: the reference the start-up benchmarks hold the program's loading to.
#include "core/Station.h"
#include "storage/StationColumns.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <vector>

namespace RawProfileRead {

using namespace StationColumns;

// A row of a raw statement, read as the Qt driver reads it.
struct RawRow
{
    sqlite3_stmt *statement = nullptr;

    QVariant value(int column) const
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                              sqlite3_column_bytes(statement, column)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                       sqlite3_column_bytes(statement, column)));
        default:
            return QVariant();
        }
    }
};

template <typename OnRow>
inline void rawSelect(sqlite3 *db, const char *sql, OnRow onRow, qint64 bound = -1)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return;
    if (bound >= 0)
        sqlite3_bind_int64(statement, 1, bound);
    RawRow row{statement};
    while (sqlite3_step(statement) == SQLITE_ROW)
        onRow(row);
    sqlite3_finalize(statement);
}

struct RawStations
{
    std::vector<Station> stations;
    QHash<QString, int> sentAtStart;  // phone -> counter at the interval start
    QHash<QString, int> positions;
};

// Everything the list's loading reads, with the sqlite3 C API: the stations decoded into
// records (schedules and tariffs joined by station), their display positions and the
// sent-SMS counters at the interval start.
inline RawStations readStations(sqlite3 *db, qint64 intervalStart)
{
    RawStations result;
    QHash<qint64, QList<SchedulePoint>> schedules;
    rawSelect(db, "SELECT station_id, time, type, action FROM Schedules NOT INDEXED ORDER BY station_id, time ASC",
              [&](const RawRow &row) {
                  schedules[row.value(0).toLongLong()].append(SchedulePoint(
                      scheduleTypeFromText(row.value(2).toString()), row.value(1).toInt(),
                      scheduleActionFromJson(row.value(3))));
              });
    QHash<qint64, Station::Tarifficator> tarifficators;
    rawSelect(db, "SELECT station_id, enabled, sum, tariffs FROM StationsTarifficators", [&](const RawRow &row) {
        tarifficators.insert(row.value(0).toLongLong(),
                             Station::Tarifficator(row.value(1).toBool(), row.value(2).toDouble(),
                                                   tariffsFromJson(row.value(3))));
    });
    rawSelect(db, kSelectStationsText, [&](const RawRow &row) {
        const qint64 id = row.value(0).toLongLong();
        const QList<SchedulePoint> points = schedules.value(id);
        std::optional<QList<SchedulePoint>> schedule;
        if (row.value(12).toBool() || !points.isEmpty())
            schedule = points;
        result.stations.push_back(stationFromRow(row, schedule, tarifficators.value(id)));
    });
    rawSelect(db,
              "SELECT Stations.phone_number, StationsSortOrder.station_index FROM StationsSortOrder"
              " JOIN Stations ON Stations.id = StationsSortOrder.station_id ORDER BY StationsSortOrder.id",
              [&](const RawRow &row) {
                  const QString phone = row.value(0).toString();
                  if (!result.positions.contains(phone))
                      result.positions.insert(phone, row.value(1).toInt());
              });
    rawSelect(db,
              "SELECT s.phone_number, (SELECT m.counter FROM StationsSentMessages m WHERE m.station_id = s.id"
              " AND m.timedate >= ?1 AND m.counter <= s.message_counter ORDER BY m.timedate ASC LIMIT 1)"
              " FROM Stations s WHERE s.message_counter > 0",
              [&](const RawRow &row) { result.sentAtStart.insert(row.value(0).toString(), row.value(1).toInt()); },
              intervalStart);
    return result;
}

// The same, in a read transaction of its own.
inline RawStations rawLoad(const QString &path, qint64 intervalStart)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {};
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawStations result = readStations(db, intervalStart);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return result;
}


} // namespace RawProfileRead
