/*
 * Starts the program twice on one prepared profile and compares what it holds with fixed texts.
 * The profile is written straight through ProfileDatabase before a manager exists; then the
 * helpers turn stations, model rows and schedules into lines of text, so that a difference reads
 * plainly in the test's output. The data folder must be set up first, then filled, and only then
 * opened by a manager. The second start works on what the first one stored, which shows whether
 * starting again changes or duplicates anything.
 */
#include "TestSupport.h"

#include "app/PIRUNManager.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "stations/StationObject.h"

#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QtTest>

using namespace TestSupport;

// What the program holds once it has started on a stored profile: its stations in their order,
// with schedules, the map's lamps, markers and lines (in the model and in the table) and the
// schedule list of each station. The expected texts were taken from the program before its
// start-up was made to read the stations once and write the markers in one go.
class TestProfileLoading : public QObject
{
    Q_OBJECT

private:
    // Coordinates and schedule are optional on purpose: a missing schedule and an empty one are
    // different states, and the tests keep them apart.
    static Station station(const QString &name, const QString &phone, std::optional<Station::Coordinates> place,
                           std::optional<QList<SchedulePoint>> schedule)
    {
        Station record;
        record.name = name;
        record.phone = phone;
        record.password = QStringLiteral("1234");
        record.coordinates = place;
        record.schedule = schedule;
        return record;
    }

    // Five stations in a stored order other than the storage order: two without coordinates,
    // one with a marker left at an old place (and a lamp joined to it by a line), one with a
    // marker already in place.
    static void fillProfile()
    {
        // Both objects live only in this function, so the database is closed again before the
        // program under test opens it.
        ProfilesManager profiles(QString(), nullptr);
        ProfileDatabase database(profiles);
        // The schedules cover a missing one, an empty one, one point, and three points stored out
        // of order. The coordinates are whole sixteenths, such as 59.9375 = 59 15/16, so they pass
        // through the database and into text unchanged.
        const QList<Station> stations{
            station(QStringLiteral("Шкаф Север"), QStringLiteral("+79001000001"), Station::Coordinates(55.75, 37.625),
                    QList<SchedulePoint>{SchedulePoint(SchedulePoint::Sunset, 1800000, {1, 1, 1}),
                                         SchedulePoint(SchedulePoint::Regular, 82800000, {1, 0, 1}),
                                         SchedulePoint(SchedulePoint::Sunrise, -1800000, {0, 0, 0})}),
            station(QStringLiteral("Шкаф Юг"), QStringLiteral("+79001000002"), std::nullopt, std::nullopt),
            station(QStringLiteral("Шкаф Запад"), QStringLiteral("+79001000003"), Station::Coordinates(59.9375, 30.3125),
                    QList<SchedulePoint>{SchedulePoint(SchedulePoint::Regular, 64800000, {1, 2})}),
            station(QStringLiteral("Шкаф Восток"), QStringLiteral("+79001000004"), Station::Coordinates(43.125, 131.875),
                    QList<SchedulePoint>{}),
            station(QStringLiteral("Шкаф Поле"), QStringLiteral("12 34"), std::nullopt,
                    QList<SchedulePoint>{SchedulePoint(SchedulePoint::Sunset, 0, {1})}),
        };
        for (const Station &record : stations)
            QVERIFY(database.addStation(record));
        // Positions are given by phone number and differ from the order of insertion: the third
        // station comes first and the second comes last.
        QVERIFY(database.setStationsSortOrder({{QStringLiteral("+79001000003"), 0},
                                               {QStringLiteral("+79001000001"), 1},
                                               {QStringLiteral("12 34"), 2},
                                               {QStringLiteral("+79001000004"), 3},
                                               {QStringLiteral("+79001000002"), 4}}));
        MapLamp stale;
        // The fixed uids begin with eight zeros, by which rowsOf tells them from uids made by the
        // program.
        stale.uid = QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000003}"));
        stale.type = MapLamp::StationMarker;
        stale.stationPhone = QStringLiteral("+79001000003");
        // Off the station's own 59.9375;30.3125, so the start must move this marker while keeping
        // its uid.
        stale.coordinate = QGeoCoordinate(59.0, 30.0);
        stale.color = Qt::black;
        // Takes over type and colour; uid, phone and coordinate are replaced, the last with the
        // station's exact place, so the start has nothing to correct.
        MapLamp placed = stale;
        placed.uid = QUuid(QStringLiteral("{00000000-0000-4000-8000-000000000004}"));
        placed.stationPhone = QStringLiteral("+79001000004");
        placed.coordinate = QGeoCoordinate(43.125, 131.875);
        MapLamp lamp;
        lamp.uid = QUuid(QStringLiteral("{00000000-0000-4000-8000-0000000000aa}"));
        lamp.type = MapLamp::Lamp;
        lamp.stationPhone = QStringLiteral("+79001000003");
        lamp.coordinate = QGeoCoordinate(59.9, 30.3);
        // The line stored below carries no colour of its own; the red expected for it in the lines
        // model is this lamp's.
        lamp.color = QColor(255, 0, 0);
        lamp.power = 100;
        lamp.annotation = QStringLiteral("Фонарь 1");
        for (const MapLamp &item : {stale, placed, lamp})
            QVERIFY(database.addMapLamp(item));
        // The line names its ends by uid, so it runs from the lamp to the marker that the start
        // moves, and its end point has to follow.
        QVERIFY(database.addMapLine({QStringLiteral("+79001000003"), lamp.uid, stale.uid}));
    }

    // A missing schedule gives "none" and an empty one "[]". A point is written as
    // type@offset{states}: a Sunset point half an hour late with three states of 1 becomes
    // "1@1800000{1,1,1}".
    static QString scheduleText(const std::optional<QList<SchedulePoint>> &schedule)
    {
        if (!schedule)
            return QStringLiteral("none");
        QStringList points;
        for (const SchedulePoint &point : *schedule) {
            QStringList states;
            for (qint32 state : point.status)
                states << QString::number(state);
            points << QStringLiteral("%1@%2{%3}").arg(point.type).arg(point.offset).arg(states.join(QLatin1Char(',')));
        }
        return QStringLiteral("[") + points.join(QLatin1Char(' ')) + QStringLiteral("]");
    }

    // The coordinates used here have at most six significant digits, so the default number format
    // writes them whole.
    static QString placeText(const std::optional<Station::Coordinates> &place)
    {
        return place ? QStringLiteral("%1;%2").arg(place->first).arg(place->second) : QStringLiteral("-");
    }

    // Lines keep the order of the list and are not sorted, so the comparison also checks the
    // stored order.
    static QStringList stationsOf(PIRUNManager &manager)
    {
        QStringList lines;
        for (const auto &object : manager.stationsList().stationObjects()) {
            const Station &record = object->station();
            lines << QStringLiteral("%1|%2|%3|%4").arg(record.name, record.phone, placeText(record.coordinates),
                                                        scheduleText(record.schedule));
        }
        return lines;
    }

    // Finds a model under the name that QML uses. An unknown name or an object of another class
    // gives null.
    static QAbstractListModel *published(PIRUNManager &manager, const char *name)
    {
        return qobject_cast<QAbstractListModel *>(
            manager.engine().rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject *>());
    }

    static QString roleText(const QAbstractItemModel &model, int row, const QByteArray &role)
    {
        const QHash<int, QByteArray> names = model.roleNames();
        // key() searches the names for the role's number. A name the model lacks gives 0, which is
        // Qt::DisplayRole, so role names must be spelled as the model has them.
        const QVariant value = model.data(model.index(row, 0), names.key(role));
        // The exact type is checked as well, so a value that could merely be converted to a
        // coordinate still goes through as text.
        if (value.canConvert<QGeoCoordinate>() && value.metaType() == QMetaType::fromType<QGeoCoordinate>()) {
            const QGeoCoordinate point = value.value<QGeoCoordinate>();
            return QStringLiteral("%1;%2").arg(point.latitude()).arg(point.longitude());
        }
        if (value.metaType() == QMetaType::fromType<QColor>())
            return value.value<QColor>().name();
        return value.toString();
    }

    // Rows sorted, since markers made at start come in no fixed order; a made uid shows as "new".
    static QStringList rowsOf(const QAbstractItemModel &model, const QList<QByteArray> &roles)
    {
        QStringList lines;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList values;
            for (const QByteArray &role : roles) {
                QString value = roleText(model, row, role);
                // Only uid columns are replaced, and only if they lack the prefix of the fixed
                // uids; a uid lost by a stored marker therefore shows up as "new".
                if ((role == "uid" || role == "fromId" || role == "toId") && !value.startsWith(QLatin1String("{00000000")))
                    value = QStringLiteral("new");
                values << value;
            }
            lines << values.join(QLatin1Char('|'));
        }
        lines.sort();
        return lines;
    }

    static QString sqlite(const QString &sql)
    {
        // Used only to find the current profile's folder. The table is then read by the sqlite3
        // command, apart from the program's own connection, so it shows what was really stored.
        ProfilesManager profiles(QString(), nullptr);
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"),
                    {profiles.currentProfileDir().filePath(ProfilesManager::databaseFileName()), sql});
        // The returned text matches no expected table, so a missing command or a bad query fails
        // the comparison with a readable reason.
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
            return QStringLiteral("sqlite3 failed");
        return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    }

    static QStringList schedulesOf(PIRUNManager &manager)
    {
        QAbstractListModel *schedules = published(manager, "stationScheduleListModel");
        QStringList lines;
        for (const auto &object : manager.stationsList().stationObjects()) {
            // The model lists the points of the stations named here, so it is pointed at one
            // station after another and is left on the last.
            schedules->setProperty("stations", QStringList{object->phone()});
            QStringList points;
            for (int row = 0; row < schedules->rowCount(); ++row) {
                points << QStringLiteral("%1@%2{%3}").arg(roleText(*schedules, row, "type"),
                                                          roleText(*schedules, row, "offset"),
                                                          schedules->data(schedules->index(row), schedules->roleNames().key("status"))
                                                              .toStringList().join(QLatin1Char(',')));
            }
            // A station without points gives "phone|", whether its schedule is missing or empty;
            // stationsOf is the helper that tells these apart.
            lines << object->phone() + QLatin1Char('|') + points.join(QLatin1Char(' '));
        }
        return lines;
    }

    // Lives as long as the test object, so the scene file is still there for every start.
    QTemporaryDir m_scene;

private slots:
    void initTestCase()
    {
        QFile scene(m_scene.filePath(QStringLiteral("empty.qml")));
        QVERIFY(scene.open(QIODevice::WriteOnly));
        // The smallest scene that loads: these tests read the models from C++ and need no window.
        scene.write("import QtQml\nQtObject {}\n");
    }

    // The manager's message handler serves the whole process and outlives it, so Qt's own is put
    // back after each test.
    void cleanup() { qInstallMessageHandler(nullptr); }

    void startsWithTheStoredStationsMarkersAndSchedules()
    {
        ScopedDataHome home;
        fillProfile();
        const QUrl scene = QUrl::fromLocalFile(m_scene.filePath(QStringLiteral("empty.qml")));
        // The order of the roles is the order of the columns in expectedLamps.
        const QStringList lampRoles{"type", "stationPhone", "latitude", "longitude", "color", "powerWatt", "annotation", "uid"};
        // Sorted as text like the result of rowsOf, so the lamp of type 0 comes before the markers
        // of type 2. The first marker is made by the program, the second was moved and kept its
        // uid, the third was left alone; the two stations without coordinates have none.
        const QStringList expectedLamps{
            QStringLiteral("0|+79001000003|59.9|30.3|#ff0000|100|Фонарь 1|{00000000-0000-4000-8000-0000000000aa}"),
            QStringLiteral("2|+79001000001|55.75|37.625|#000000|0||new"),
            QStringLiteral("2|+79001000003|59.9375|30.3125|#000000|0||{00000000-0000-4000-8000-000000000003}"),
            QStringLiteral("2|+79001000004|43.125|131.875|#000000|0||{00000000-0000-4000-8000-000000000004}"),
        };
        // The same four rows as stored in the database, without the uid; the last line ends after
        // an empty annotation.
        const QString expectedTable = QStringLiteral("0|+79001000003|59.9|30.3|#ff0000|100|Фонарь 1\n"
                                                     "2|+79001000001|55.75|37.625|#000000|0|\n"
                                                     "2|+79001000003|59.9375|30.3125|#000000|0|\n"
                                                     "2|+79001000004|43.125|131.875|#000000|0|");
        QList<QByteArray> roles;
        for (const QString &role : lampRoles)
            roles << role.toLatin1();
        // Kept outside the loop to carry the made marker's uid from the first start to the second.
        QString firstMarker;
        // The first start adds the missing marker and moves the stale one; the second finds all
        // of them in place.
        for (int start = 0; start < 2; ++start) {
            // Destroyed at the end of each pass, so the second start can only find what the first
            // one stored.
            PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true, nullptr, scene);
            QVERIFY(manager.sceneLoaded());
            // The points come out by rising offset: the Sunrise point at −1800000 was stored last
            // but stands first.
            QCOMPARE(stationsOf(manager),
                     QStringList({QStringLiteral("Шкаф Запад|+79001000003|59.9375;30.3125|[0@64800000{1,2}]"),
                                  QStringLiteral("Шкаф Север|+79001000001|55.75;37.625|[2@-1800000{0,0,0} 1@1800000{1,1,1} 0@82800000{1,0,1}]"),
                                  QStringLiteral("Шкаф Поле|12 34|-|[1@0{1}]"),
                                  QStringLiteral("Шкаф Восток|+79001000004|43.125;131.875|[]"),
                                  QStringLiteral("Шкаф Юг|+79001000002|-|none")}));
            QAbstractListModel *lamps = published(manager, "mapLampsListModel");
            QCOMPARE(rowsOf(*lamps, roles), expectedLamps);
            // The join puts the phone number in place of the station's row id, and the sorting by
            // type and phone fixes the order of the rows.
            QCOMPARE(sqlite(QStringLiteral("SELECT ML.type, S.phone_number, ML.latitude, ML.longitude, ML.color,"
                                           " ML.power, ML.annotation FROM MapLamps ML JOIN Stations S ON S.id = ML.station_id"
                                           " ORDER BY 1, 2")),
                     expectedTable);
            QString uid;
            QVERIFY(QMetaObject::invokeMethod(lamps, "lampUidForStation", Q_RETURN_ARG(QString, uid),
                                              Q_ARG(QString, QStringLiteral("+79001000001"))));
            if (start == 0)
                firstMarker = uid;
            // The check bites on the second pass: a marker deleted and made again would have
            // another uid, which rowsOf would still show as "new".
            QCOMPARE(uid, firstMarker);
            // The line must end at the marker's corrected place, 59.9375;30.3125, not at the
            // stored 59;30.
            QCOMPARE(rowsOf(*published(manager, "mapLinesListModel"), {"stationPhone", "fromId", "toId", "fromPoint", "toPoint", "color"}),
                     QStringList({QStringLiteral("+79001000003|{00000000-0000-4000-8000-0000000000aa}|"
                                                 "{00000000-0000-4000-8000-000000000003}|59.9;30.3|59.9375;30.3125|#ff0000")}));
            QCOMPARE(schedulesOf(manager),
                     QStringList({QStringLiteral("+79001000003|0@64800000{1,2}"),
                                  QStringLiteral("+79001000001|2@-1800000{0,0,0} 1@1800000{1,1,1} 0@82800000{1,0,1}"),
                                  QStringLiteral("12 34|1@0{1}"), QStringLiteral("+79001000004|"),
                                  QStringLiteral("+79001000002|")}));
        }
    }
};

QTEST_MAIN(TestProfileLoading)
#include "tst_profileloading.moc"
