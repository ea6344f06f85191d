#pragma once

#include "TestSupport.h"

#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QProcess>
#include <QtTest>

#include <optional>

// A fresh profile database for the map models, with helpers that write stations as the
// station writer does and read the tables back with the sqlite3 shell.
class MapFixture
{
public:
    using Place = std::optional<Station::Coordinates>;

    static Station record(const QString &phone, const Place &place)
    {
        Station station;
        station.name = QStringLiteral("Шкаф ") + phone;
        station.phone = phone;
        station.coordinates = place;
        return station;
    }

    bool addStation(const QString &phone, const Place &place = std::nullopt)
    {
        return database.addStation(record(phone, place));
    }

    // Rewrites the stored station with another place (and phone), as a station edit does.
    bool updateStation(const QString &phone, const Place &place, const QString &newPhone = QString())
    {
        for (Station station : database.getStations()) {
            if (station.phone != phone)
                continue;
            station.coordinates = place;
            if (!newPhone.isEmpty())
                station.phone = newPhone;
            return database.updateStation(phone, station);
        }
        return false;
    }

    // What `sqlite3 <profile db> "<sql>"` prints, without the last line break.
    QString sqlite(const QString &sql) const
    {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {database.path(), sql});
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
            return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(shell.readAllStandardError());
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    // Makes the map tables refuse every write, as a full disk does, or take them again. The
    // models' connections see the changed schema at their next statement.
    bool refuseMapWrites(bool refuse = true)
    {
        QStringList statements;
        for (const char *table : {"MapLamps", "MapLines"}) {
            for (const char *write : {"INSERT", "UPDATE", "DELETE"}) {
                const QString name = QStringLiteral("refuse_%1_%2").arg(QLatin1String(table), QLatin1String(write));
                statements.append(refuse ? QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN"
                                                          " SELECT RAISE(ABORT, 'database or disk is full'); END;")
                                               .arg(name, QLatin1String(write), QLatin1String(table))
                                         : QStringLiteral("DROP TRIGGER %1;").arg(name));
            }
        }
        return sqlite(statements.join(QLatin1Char(' '))).isEmpty();
    }

    TestSupport::ScopedDataHome home;
    ProfilesManager profiles{QString(), nullptr};
    ProfileDatabase database{profiles};
};
