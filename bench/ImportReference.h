#pragma once

// The reference for storing new stations: the same rows the program's storage writes for them,
// inserted as a bare SQLite transaction would (the C API, statements prepared once, one
// transaction), into a file of the program's schema.
#include "core/Station.h"
#include "storage/StationColumns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace ImportReference {

// Runs a statement, printing SQLite's error when it fails.
inline void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::printf("sqlite: %s\n", error);
        sqlite3_free(error);
    }
}

// Binds a stored-form value as the Qt driver would: NULL, blob, text, real or integer.
inline void bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
    } else if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    } else if (value.metaType().id() == QMetaType::QString) {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        sqlite3_bind_double(statement, index, value.toDouble());
    } else {
        sqlite3_bind_int64(statement, index, value.toLongLong());
    }
}

// Binds every value under its ":name" in the statement; names the statement lacks are skipped.
inline void bindNamed(sqlite3_stmt *statement, const StationColumns::Bindings &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int index = sqlite3_bind_parameter_index(statement, it.key().toUtf8().constData());
        if (index > 0)
            bindValue(statement, index, it.value());
    }
}

// Copies a database file page by page (SQLite's backup), so that the copy is laid out as the
// original is, journal mode included. True when the whole file was copied.
inline bool copyDatabase(const QString &fromPath, const QString &toPath)
{
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    QFile::remove(toPath);
    bool ok = sqlite3_open_v2(QFile::encodeName(fromPath).constData(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_open(QFile::encodeName(toPath).constData(), &to) == SQLITE_OK;
    if (ok) {
        sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        ok = backup && sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    }
    sqlite3_close(from);
    sqlite3_close(to);
    return ok;
}

// A copy of the database beside it for a reference to work on; the benchmark stops when it cannot
// be made.
inline QString referenceCopy(const QString &databasePath)
{
    const QString copy = databasePath + QStringLiteral(".reference");
    if (!copyDatabase(databasePath, copy)) {
        std::fprintf(stderr, "could not copy the database\n");
        std::exit(1);
    }
    return copy;
}

// Inserts the stations into the database at `databasePath` in one transaction: each station's
// row in Stations (its record and status columns in one statement), its schedule points in
// Schedules and its sent-SMS counter in StationsSentMessages, as the program stores them.
// Returns the milliseconds from preparing the statements to the end of the commit (opening and
// closing the file are left out: the program keeps its connections open), or -1 when a statement
// failed (reported on stderr).
inline double insertStations(const QString &databasePath, const QList<Station> &stations)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(databasePath).constData(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 10000);
    const auto exec = [&](const char *sql) {
        ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    exec("PRAGMA foreign_keys = ON");
    exec("SELECT count(*) FROM sqlite_master");  // the schema read, as an open connection has it
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *station = nullptr;
    sqlite3_stmt *schedule = nullptr;
    sqlite3_stmt *counter = nullptr;
    const auto prepare = [&](const char *sql, sqlite3_stmt **statement) {
        ok = ok && sqlite3_prepare_v2(db, sql, -1, statement, nullptr) == SQLITE_OK;
    };
    prepare("INSERT INTO Stations (name, phone_number, password, modem_type, coordinates, contactor_address,"
            " meter_address, alert_phones, alert_margins, transformation_ratio_I, transformation_ratio_U,"
            " schedule_loaded, last_statistics_request, last_statistics_reply, last_config_request,"
            " last_config_reply, power_control, mode, relay_state, timezone_hours, local_time_offset_sec,"
            " current_power, accumulated_power, message_counter, temperature, power_on_time, last_status_request,"
            " last_status_reply)"
            " VALUES (:name, :phone, :password, :modem_type, :coordinates, :contactor_address, :meter_address,"
            " :alert_phones, :alert_margins, :transformation_ratio_I, :transformation_ratio_U, :schedule_loaded,"
            " :last_statistics_request, :last_statistics_reply, :last_config_request, :last_config_reply,"
            " :power_control, :mode, :relay_state, :timezone_hours, :local_time_offset_sec, :current_power,"
            " :accumulated_power, :message_counter, :temperature, :power_on_time, :last_status_request,"
            " :last_status_reply)",
            &station);
    prepare("INSERT INTO Schedules (station_id, time, type, action) VALUES (?1, ?2, ?3, ?4)", &schedule);
    prepare("INSERT OR IGNORE INTO StationsSentMessages (station_id, timedate, counter) VALUES (?1, ?2, ?3)",
            &counter);
    exec("BEGIN IMMEDIATE");
    const auto step = [&](sqlite3_stmt *statement) {
        ok = ok && sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    };
    for (const Station &record : stations) {
        if (!ok)
            break;
        bindNamed(station, StationColumns::stationBindings(record, StationColumns::statusBindings(record.status)));
        step(station);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (const SchedulePoint &point : record.schedule.value_or(QList<SchedulePoint>())) {
            sqlite3_bind_int64(schedule, 1, id);
            sqlite3_bind_int(schedule, 2, point.offset);
            bindValue(schedule, 3, StationColumns::scheduleTypeText(point.type));
            bindValue(schedule, 4, StationColumns::scheduleActionToJson(point.status));
            step(schedule);
        }
        if (record.status.lastStatusRequest && record.status.messageCounter) {
            sqlite3_bind_int64(counter, 1, id);
            sqlite3_bind_int64(counter, 2, record.status.lastStatusRequest->toSecsSinceEpoch());
            sqlite3_bind_int64(counter, 3, *record.status.messageCounter);
            step(counter);
        }
    }
    exec("COMMIT");
    const double elapsedMs = timer.nsecsElapsed() / 1e6;
    if (!ok) {
        std::fprintf(stderr, "reference insertion failed: %s\n", db ? sqlite3_errmsg(db) : "no database");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(station);
    sqlite3_finalize(schedule);
    sqlite3_finalize(counter);
    sqlite3_close(db);
    return ok ? elapsedMs : -1;
}

} // namespace ImportReference
