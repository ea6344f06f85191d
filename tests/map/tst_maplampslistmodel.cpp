/*
 * Exercises the lamps and lines models over a fresh profile database and compares what the rows
 * show, what the models signal and what the sqlite3 shell reads from the tables. Edits made
 * through a model are checked right after the call. Station edits go to the database instead and
 * reach the markers later, through signals and a short settling delay, so those checks need a
 * running event loop and wait with QTRY or qWait. Tests that touch the database build the fixture
 * before the models, because the models work on the fixture's database and must be destroyed
 * first.
 */
#include "MapFixture.h"

#include "map/MapLampsListModel.h"
#include "map/MapLinesListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <map>
#include <memory>

// The map's lamps, poles and station markers: edits, and the markers following the stations.
class TestMapLampsListModel : public QObject
{
    Q_OBJECT

private:
    using Place = MapFixture::Place;
    using Tester = QAbstractItemModelTester;

    // Both models over the fixture's database, built as the program builds them, each checked.
    struct Models
    {
        // Both models get the same database object and are not handed each other, so an edit in
        // one can reach the other only through that database.
        explicit Models(PIRUNDatabase &database)
            : lamps(database)
            , lines(database)
        {
        }
        // The models must stay declared above the testers: members are built in declaration order,
        // and each tester takes a pointer to a finished model. Destruction runs the other way, so
        // the testers go first.
        MapLampsListModel lamps;
        MapLinesListModel lines;
        // In this mode a broken model rule, such as a row count that disagrees with the insert
        // signals, fails the running test instead of only being logged.
        Tester lampsTester{&lamps, Tester::FailureReportingMode::QtTest};
        Tester linesTester{&lines, Tester::FailureReportingMode::QtTest};
    };

    // Reads one value of a row by its role. Inside the body the parameter hides the function's own
    // name, so the function cannot be called from there.
    static QVariant role(const MapLampsListModel &model, int row, int role)
    {
        return model.data(model.index(row), role);
    }

    // Every row with all its values, a line a row: what the map shows of the model.
    static QString shown(const MapLampsListModel &model)
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList values;
            // Walks the role numbers as one unbroken range. A role added before UidRole or after
            // AnnotationRole would silently be left out of the comparisons built on this text.
            for (int name = MapLampsListModel::UidRole; name <= MapLampsListModel::AnnotationRole; ++name)
                values.append(role(model, row, name).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows.join(QLatin1Char('\n'));
    }

    static QString shown(const MapLinesListModel &model)
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            // The text holds both end points besides the ids, so a line whose lamp moved or was
            // put back differs here even when its ids are the same. The colour's name carries no
            // alpha.
            const QVariantMap line = model.get(row).toMap();
            rows.append(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(line.value("fromId").toString(), line.value("toId").toString(),
                                 line.value("fromPoint").value<QGeoCoordinate>().toString(),
                                 line.value("toPoint").value<QGeoCoordinate>().toString(),
                                 line.value("color").value<QColor>().name()));
        }
        return rows.join(QLatin1Char('\n'));
    }

    // Counts the database's lamp-change signals per uid.
    struct ChangeCounter
    {
        // The context object is the receiver, so the connection ends with the counter and the
        // captured pointer does not outlive it. It also lives in the test's thread, which makes
        // signals emitted by another thread arrive queued, when the event loop runs.
        explicit ChangeCounter(PIRUNDatabase &database)
        {
            QObject::connect(&database, &PIRUNDatabase::mapLampChanged, &context,
                             [this](const MapLamp &lamp) { ++counts[lamp.uid.toString()]; });
        }
        // A uid that was never signalled gives 0, so a test can ask about a marker that must not
        // have been written.
        int of(const QString &uid) const { return counts.value(uid); }
        QObject context;
        QHash<QString, int> counts;
    };

private slots:
    void initTestCase()
    {
        // The storage's refusals are expected where a test provokes them.
        QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
    }

    // Checks the markers made while the models are built: one for a station with coordinates, none
    // for a station without. No event loop runs here, so the marker has to exist as soon as the
    // constructor returns.
    void startUpMarksTheLocatedStation()
    {
        MapFixture fixture;
        // 55.75 and 37.625 are exact binary fractions, so the text sqlite3 prints for them can be
        // compared literally, without rounding.
        QVERIFY(fixture.addStation(QStringLiteral("+7901"), Station::Coordinates(55.75, 37.625)));
        QVERIFY(fixture.addStation(QStringLiteral("+7902")));
        {
            // The inner scope destroys these models before the second start below, which therefore
            // has to take its marker from the table.
            Models models(fixture.database);
            QCOMPARE(models.lamps.rowCount(), 1);
            QCOMPARE(role(models.lamps, 0, MapLampsListModel::TypeRole).toInt(), int(MapLamp::StationMarker));
            QCOMPARE(role(models.lamps, 0, MapLampsListModel::StationPhoneRole).toString(), QStringLiteral("+7901"));
            QCOMPARE(role(models.lamps, 0, MapLampsListModel::ColorRole).value<QColor>(), QColor(Qt::black));
            const QString uid = role(models.lamps, 0, MapLampsListModel::UidRole).toString();
            QVERIFY(uid.startsWith(QLatin1Char('{')));
            QCOMPARE(models.lamps.lampUidForStation(QStringLiteral("+7901")), uid);
            QVERIFY(models.lamps.lampUidForStation(QStringLiteral("+7902")).isEmpty());
        }
        // The shell separates columns with a bar. The leading 2 is the stored type of a station
        // marker; lamps are stored as 0 and poles as 1.
        QCOMPARE(fixture.sqlite("SELECT type, latitude, longitude, color FROM MapLamps"),
                 QStringLiteral("2|55.75|37.625|#000000"));

        // The next start finds the marker stored and adds no second one.
        Models again(fixture.database);
        QCOMPARE(again.lamps.rowCount(), 1);
        QCOMPARE(fixture.sqlite("SELECT count(*) FROM MapLamps"), QStringLiteral("1"));
    }

    // The shown colour is what the row returns and the stored one is the text in the table. They
    // are separate columns because they can differ, as the half-transparent row shows.
    void addLampStoresWhatTheRowShows_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("power");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("opaque") << QColor(255, 0, 0) << 150 << QColor(255, 0, 0) << "#ff0000";
        // The row keeps the alpha of 128, while the table gets #0080ff, which has no alpha part.
        QTest::newRow("half-transparent") << QColor(0, 128, 255, 128) << 0 << QColor(0, 128, 255, 128) << "#0080ff";
        QTest::newRow("invalid taken as black") << QColor() << 75 << QColor(Qt::black) << "#000000";
        QTest::newRow("named, large power") << QColor("darkgreen") << 2500 << QColor("darkgreen") << "#006400";
    }

    void addLampStoresWhatTheRowShows()
    {
        QFETCH(QColor, color);
        QFETCH(int, power);
        QFETCH(QColor, shown);
        QFETCH(QString, stored);
        MapFixture fixture;
        // This station has no coordinates and so gets no marker, which makes the lamp added below
        // row 0 and the only record in the table.
        QVERIFY(fixture.addStation(QStringLiteral("A")));
        Models models(fixture.database);
        const QString note = QStringLiteral("Опора №3");
        models.lamps.addLamp(QStringLiteral("A"), 55.5, 37.25, color, power, note);
        QCOMPARE(models.lamps.rowCount(), 1);
        QCOMPARE(role(models.lamps, 0, MapLampsListModel::ColorRole).value<QColor>(), shown);
        QCOMPARE(role(models.lamps, 0, MapLampsListModel::PowerWattRole).toInt(), power);
        const QString uid = role(models.lamps, 0, MapLampsListModel::UidRole).toString();
        // For the opaque case this builds 0|55.5|37.25|#ff0000|150| followed by the note, in the
        // column order of the second query below.
        const QString row = QStringLiteral("0|55.5|37.25|%1|%2|%3").arg(stored).arg(power).arg(note);
        QCOMPARE(fixture.sqlite("SELECT uid FROM MapLamps"), uid);
        QCOMPARE(fixture.sqlite("SELECT type, latitude, longitude, color, power, annotation FROM MapLamps"), row);

        // Made a pole, it keeps its power and annotation, in the row and in the table.
        models.lamps.changePole(0, 55.625, 37.5, QColor(0, 0, 255));
        QCOMPARE(role(models.lamps, 0, MapLampsListModel::TypeRole).toInt(), int(MapLamp::Pole));
        QCOMPARE(role(models.lamps, 0, MapLampsListModel::PowerWattRole).toInt(), power);
        QCOMPARE(role(models.lamps, 0, MapLampsListModel::AnnotationRole).toString(), note);
        QCOMPARE(fixture.sqlite("SELECT type, latitude, longitude, color, power, annotation FROM MapLamps"),
                 QStringLiteral("1|55.625|37.5|#0000ff|%1|%2").arg(power).arg(note));

        const QVariantMap got = models.lamps.get(0).toMap();
        QCOMPARE(got.value("uid").value<QUuid>(), QUuid::fromString(uid));
        QCOMPARE(got.value("powerWatt").toInt(), power);
        QCOMPARE(got.value("annotation").toString(), note);
    }

    // Covers a pole turned into a lamp, lookup by uid, row numbers outside the list and a lamp
    // whose station does not exist.
    void editsAndLookups()
    {
        MapFixture fixture;
        QVERIFY(fixture.addStation(QStringLiteral("A"), Station::Coordinates(1, 2)));
        Models models(fixture.database);
        models.lamps.addPole(QStringLiteral("A"), 1.5, 2.5, QColor());
        // The station has coordinates, so its marker already holds row 0 and the new pole comes
        // after it.
        const int pole = 1;
        QCOMPARE(role(models.lamps, pole, MapLampsListModel::ColorRole).value<QColor>(), QColor(Qt::black));
        QCOMPARE(role(models.lamps, pole, MapLampsListModel::PowerWattRole).toInt(), 0);

        // A pole made a lamp takes the lamp's values; the uid and the station stay.
        const QString uid = role(models.lamps, pole, MapLampsListModel::UidRole).toString();
        QSignalSpy changed(&models.lamps, &QAbstractItemModel::dataChanged);
        models.lamps.changeLamp(pole, 1.25, 2.25, QColor(), 60, QStringLiteral("x"));
        // Type, place, colour, power and annotation all change, yet views are told in a single
        // notification.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(role(models.lamps, pole, MapLampsListModel::TypeRole).toInt(), int(MapLamp::Lamp));
        QCOMPARE(role(models.lamps, pole, MapLampsListModel::UidRole).toString(), uid);
        QCOMPARE(fixture.sqlite(QStringLiteral("SELECT type, color, power, annotation FROM MapLamps WHERE uid = '%1'")
                                    .arg(uid)),
                 QStringLiteral("0|#000000|60|x"));

        QCOMPARE(models.lamps.indexByUid(uid), pole);
        // Cutting the first and last character removes the braces from the uid's text. The lookup
        // has to accept both spellings, and it answers -1 for text that is no uuid.
        QCOMPARE(models.lamps.indexByUid(uid.mid(1, uid.size() - 2)), pole);
        QCOMPARE(models.lamps.indexByUid(QStringLiteral("no uuid")), -1);

        // Indexes outside the list change nothing.
        const QString before = fixture.sqlite("SELECT * FROM MapLamps");
        // With two rows, the calls below try -1 and 2, the nearest wrong values on either side of
        // the valid 0 and 1.
        const int rows = models.lamps.rowCount();
        models.lamps.changeLamp(-1, 0, 0, QColor(Qt::red), 1, QString());
        models.lamps.changePole(rows, 0, 0, QColor(Qt::red));
        models.lamps.remove(rows);
        models.lamps.remove(-1);
        QCOMPARE(models.lamps.rowCount(), rows);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!models.lamps.get(rows).isValid());
        QVERIFY(!models.lamps.get(-1).isValid());
        QCOMPARE(fixture.sqlite("SELECT * FROM MapLamps"), before);

        // A lamp of no station is refused: it is not shown, and that is told.
        QSignalSpy failed(&models.lamps, &MapLampsListModel::writeFailed);
        models.lamps.addLamp(QStringLiteral("nobody"), 0, 0, QColor(Qt::red), 10, QString());
        QCOMPARE(models.lamps.rowCount(), rows);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(fixture.sqlite("SELECT count(*) FROM MapLamps"), QString::number(rows));
        // A second model reads the tables afresh, which shows that the refused lamp was neither
        // stored nor kept back for a later load.
        MapLampsListModel reloaded(fixture.database);
        QCOMPARE(reloaded.rowCount(), rows);
    }

    // Each edit text is a key of the map of edits in the test, so a new row here needs an entry
    // there: a missing key makes the lookup throw.
    void refusedEditShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("told");
        const QString shownAsStored = QStringLiteral(" На карте показано то, что сохранено.");
        QTest::newRow("add lamp") << "add lamp"
                                  << "Не удалось сохранить новый светильник в базе данных профиля." + shownAsStored;
        QTest::newRow("add pole") << "add pole"
                                  << "Не удалось сохранить новую опору в базе данных профиля." + shownAsStored;
        // The edit tries to rename the lamp, but the message must carry the annotation it had
        // before, since that is the name still stored and shown on the map.
        QTest::newRow("change lamp")
            << "change lamp"
            << "Не удалось сохранить изменения светильника «У входа» в базе данных профиля." + shownAsStored;
        // The message still speaks of a lamp, although the edit asks for a pole: it describes the
        // record as it is stored, not as it was meant to become.
        QTest::newRow("lamp made pole")
            << "lamp made pole"
            << "Не удалось сохранить изменения светильника «У входа» в базе данных профиля." + shownAsStored;
        QTest::newRow("move pole") << "move pole"
                                   << "Не удалось сохранить изменения опоры в базе данных профиля." + shownAsStored;
        QTest::newRow("remove lamp")
            << "remove lamp" << "Не удалось удалить светильник «У входа» из базы данных профиля." + shownAsStored;
        QTest::newRow("remove marker") << "remove marker"
                                       << "Не удалось удалить метку шкафа из базы данных профиля." + shownAsStored;
    }

    // A write the storage refuses (a full disk): the rows and their lines show what is stored,
    // as the next start shows it, and the operator is told once. The same edit is taken once
    // the storage takes writes again.
    void refusedEditShowsWhatIsStored()
    {
        QFETCH(QString, edit);
        QFETCH(QString, told);
        MapFixture fixture;
        const QString a = QStringLiteral("A");
        QVERIFY(fixture.addStation(a, Station::Coordinates(1, 2)));
        Models models(fixture.database);
        models.lamps.addLamp(a, 1.5, 2.5, QColor(Qt::red), 100, QStringLiteral("У входа"));
        models.lamps.addPole(a, 1.25, 2.25, QColor(Qt::blue));
        const auto uid = [&models](int row) { return role(models.lamps, row, MapLampsListModel::UidRole).toString(); };
        // Rows follow the order of creation: the marker made at start, then the lamp, then the
        // pole. The edits below rely on these numbers.
        const int marker = 0;
        const int lamp = 1;
        const int pole = 2;
        // The lamp is an end of both lines and the marker of one, so the two removals also put
        // lines at stake, and a refusal has to leave those in place too.
        models.lines.addLine(a, uid(marker), uid(lamp));
        models.lines.addLine(a, uid(lamp), uid(pole));
        const QString rows = shown(models.lamps);
        const QString lines = shown(models.lines);
        // Sorting by id gives the two dumps a fixed order, so comparing them as text finds changed
        // content and not a different row order.
        const QString tables = QStringLiteral("SELECT * FROM MapLamps ORDER BY id; SELECT * FROM MapLines ORDER BY id");
        const QString stored = fixture.sqlite(tables);
        QCOMPARE(models.lines.rowCount(), 2);

        // Each entry is run twice, first while writes are refused and then when they are accepted.
        // The same row numbers fit both runs only because the refused edit leaves the rows as they
        // were.
        const std::map<QString, std::function<void()>> edits{
            {"add lamp", [&] { models.lamps.addLamp(a, 1.75, 2.75, QColor(Qt::green), 60, QString()); }},
            {"add pole", [&] { models.lamps.addPole(a, 1.75, 2.75, QColor(Qt::green)); }},
            {"change lamp", [&] { models.lamps.changeLamp(lamp, 1.5, 2.5, QColor(Qt::green), 150, "У ворот"); }},
            {"lamp made pole", [&] { models.lamps.changePole(lamp, 1.5, 2.5, QColor(Qt::red)); }},
            {"move pole", [&] { models.lamps.changePole(pole, 1.125, 2.125, QColor(Qt::blue)); }},
            {"remove lamp", [&] { models.lamps.remove(lamp); }},
            {"remove marker", [&] { models.lamps.remove(marker); }}};
        QSignalSpy failed(&models.lamps, &MapLampsListModel::writeFailed);
        QVERIFY(fixture.refuseMapWrites());
        edits.at(edit)();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), told);
        QCOMPARE(shown(models.lamps), rows);
        QCOMPARE(shown(models.lines), lines);
        QCOMPARE(fixture.sqlite(tables), stored);
        // Built while the tables still refuse writes, so these rows can come only from what was
        // stored before the edit.
        const Models restarted(fixture.database);
        QCOMPARE(shown(restarted.lamps), rows);
        QCOMPARE(shown(restarted.lines), lines);

        QVERIFY(fixture.refuseMapWrites(false));
        edits.at(edit)();
        // The count stays at the one failure from before: the accepted edit reports nothing.
        QCOMPARE(failed.size(), 1);
        QVERIFY(shown(models.lamps) != rows);
        QVERIFY(fixture.sqlite(tables) != stored);
    }

    // The markers of a station pass that the storage refuses stay where they are stored (or
    // away, when none is stored), told once for the pass; the next pass writes them.
    void refusedMarkersStayAsStored()
    {
        MapFixture fixture;
        const QString a = QStringLiteral("A");
        const QString b = QStringLiteral("B");
        QVERIFY(fixture.addStation(a, Station::Coordinates(1, 2)));
        // B starts without coordinates and so without a marker. The pass below then has one marker
        // to move and one to create, and both are refused.
        QVERIFY(fixture.addStation(b));
        Models models(fixture.database);
        const QString markerA = models.lamps.lampUidForStation(a);
        const QString rows = shown(models.lamps);
        QSignalSpy failed(&models.lamps, &MapLampsListModel::writeFailed);
        QVERIFY(fixture.refuseMapWrites());
        // Only the map tables refuse writes, so the station edits themselves succeed. The two are
        // made without returning to the event loop and end up in one pass, hence the 2 in the
        // expected message.
        QVERIFY(fixture.updateStation(a, Station::Coordinates(3, 4)));
        QVERIFY(fixture.updateStation(b, Station::Coordinates(5, 6)));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("Не удалось сохранить в базе данных профиля метки шкафов на карте (шкафов: 2). На "
                                "карте показано то, что сохранено; запись повторится при следующем изменении шкафов."));
        QCOMPARE(shown(models.lamps), rows);
        QCOMPARE(fixture.sqlite("SELECT uid, latitude, longitude FROM MapLamps"), markerA + QStringLiteral("|1.0|2.0"));
        QTest::qWait(400);  // four times the settling delay: a second pass would have run by now
        QCOMPARE(failed.size(), 1);

        QVERIFY(fixture.refuseMapWrites(false));
        // The station already holds these coordinates, but writing it again is enough to start a
        // pass. That pass also creates B's marker, although B itself is not edited again.
        QVERIFY(fixture.updateStation(a, Station::Coordinates(3, 4)));
        QTRY_COMPARE_WITH_TIMEOUT(models.lamps.rowCount(), 2, 10000);
        // Read without waiting: once B's marker has appeared, A's must have moved as well, because
        // one pass handles both.
        QCOMPARE(role(models.lamps, 0, MapLampsListModel::LatitudeRole).toDouble(), 3.0);
        QCOMPARE(fixture.sqlite("SELECT latitude, longitude FROM MapLamps ORDER BY latitude"),
                 QStringLiteral("3.0|4.0\n5.0|6.0"));
        QCOMPARE(failed.size(), 1);
    }

    // Takes one station through its life: it gains coordinates, moves, loses them and is removed.
    // A second station stays put and shows that nothing else is touched.
    void markerFollowsItsStation()
    {
        MapFixture fixture;
        const QString a = QStringLiteral("A");
        const QString b = QStringLiteral("B");
        QVERIFY(fixture.addStation(a));
        QVERIFY(fixture.addStation(b, Station::Coordinates(10, 20)));
        Models models(fixture.database);
        // Connected after the models are built, so whatever they write at start is not counted.
        ChangeCounter counter(fixture.database);
        const QString markerB = models.lamps.lampUidForStation(b);
        QCOMPARE(models.lamps.rowCount(), 1);

        // Gets coordinates: one marker row inserted, and stored.
        QSignalSpy inserted(&models.lamps, &QAbstractItemModel::rowsInserted);
        QVERIFY(fixture.updateStation(a, Station::Coordinates(55.75, 37.625)));
        QTRY_COMPARE_WITH_TIMEOUT(models.lamps.rowCount(), 2, 10000);
        QCOMPARE(inserted.size(), 1);
        const QString markerA = models.lamps.lampUidForStation(a);
        QCOMPARE(models.lamps.indexByUid(markerA), 1);
        QCOMPARE(fixture.sqlite(QStringLiteral("SELECT type, latitude, longitude FROM MapLamps WHERE uid = '%1'")
                                    .arg(markerA)),
                 QStringLiteral("2|55.75|37.625"));
        // From here the rows are 0 marker B, 1 marker A, 2 lamp of A, 3 pole of A and 4 pole of B.
        // The fixed row numbers further down depend on this order.
        models.lamps.addLamp(a, 55.7, 37.6, QColor(Qt::red), 100, QString());
        models.lamps.addPole(a, 55.8, 37.7, QColor(Qt::blue));
        models.lines.addLine(a, markerA, role(models.lamps, 2, MapLampsListModel::UidRole).toString());
        models.lamps.addPole(b, 10.5, 20.5, QColor(Qt::blue));
        models.lines.addLine(b, markerB, role(models.lamps, 4, MapLampsListModel::UidRole).toString());
        QCOMPARE(models.lines.rowCount(), 2);

        // Moves: the marker's latitude and longitude change in one notification; lamps stay.
        QSignalSpy changed(&models.lamps, &QAbstractItemModel::dataChanged);
        const int passesBefore = counter.of(markerB);
        QVERIFY(fixture.updateStation(a, Station::Coordinates(56, 38.5)));
        QTRY_COMPARE_WITH_TIMEOUT(role(models.lamps, 1, MapLampsListModel::LatitudeRole).toDouble(), 56.0, 10000);
        QCOMPARE(role(models.lamps, 1, MapLampsListModel::LongitudeRole).toDouble(), 38.5);
        // A marker in its place is not written again.
        QCOMPARE(counter.of(markerB), passesBefore);
        // The counter was already connected when this marker was inserted, so a count of 1 also
        // shows that inserting does not raise the change signal; only the move did.
        QCOMPARE(counter.of(markerA), 1);
        int notificationsOfA = 0;
        // The arguments of dataChanged are the first index, the last index and the roles. The
        // marker's notification must start and end at row 1 and name just the two coordinate
        // roles, in this order.
        for (const QList<QVariant> &signal : changed) {
            if (signal.at(0).toModelIndex().row() != 1)
                continue;
            ++notificationsOfA;
            QCOMPARE(signal.at(1).toModelIndex().row(), 1);
            QCOMPARE(signal.at(2).value<QList<int>>(),
                     (QList<int>{MapLampsListModel::LatitudeRole, MapLampsListModel::LongitudeRole}));
        }
        QCOMPARE(notificationsOfA, 1);
        QCOMPARE(fixture.sqlite(QStringLiteral("SELECT latitude, longitude FROM MapLamps WHERE type = 2 AND uid = '%1'")
                                    .arg(markerA)),
                 QStringLiteral("56.0|38.5"));
        QCOMPARE(role(models.lamps, 2, MapLampsListModel::LatitudeRole).toDouble(), 55.7);

        // Loses them: the next pass leaves it where it was.
        QVERIFY(fixture.updateStation(a, std::nullopt));
        QTest::qWait(400);  // four times the settling delay: the pass has run by now
        QCOMPARE(counter.of(markerA), 1);
        QCOMPARE(models.lamps.indexByUid(markerA), 1);
        QCOMPARE(role(models.lamps, 1, MapLampsListModel::LatitudeRole).toDouble(), 56.0);
        QCOMPARE(fixture.sqlite(QStringLiteral("SELECT latitude, longitude FROM MapLamps WHERE uid = '%1'").arg(markerA)),
                 QStringLiteral("56.0|38.5"));

        // Removed: its marker, lamp, pole and line leave both models; the tables follow.
        QSignalSpy removed(&models.lamps, &QAbstractItemModel::rowsRemoved);
        QVERIFY(fixture.database.removeStation(a));
        QTRY_COMPARE_WITH_TIMEOUT(models.lamps.rowCount(), 2, 10000);
        // Marker, lamp and pole of A each leave with a signal of their own, taking the five rows
        // down to the two of B.
        QCOMPARE(removed.size(), 3);
        QCOMPARE(models.lamps.lampUidForStation(b), markerB);
        QCOMPARE(models.lines.rowCount(), 1);
        QCOMPARE(models.lines.data(models.lines.index(0), MapLinesListModel::StationPhoneRole).toString(), b);
        QCOMPARE(fixture.sqlite("SELECT count(*) FROM MapLamps"), QStringLiteral("2"));
        QCOMPARE(fixture.sqlite("SELECT count(*) FROM MapLines"), QStringLiteral("1"));
    }

    // Several stations written together must move each marker once, however many signals the batch
    // raises.
    void burstOfStationWritesGivesOnePass()
    {
        MapFixture fixture;
        const QStringList phones{"A", "B", "C"};
        // The first station lies at 0, 0, which counts as a real place: its marker has to exist at
        // start, or the later move would be an insert and its change count would be 0.
        for (int i = 0; i < phones.size(); ++i)
            QVERIFY(fixture.addStation(phones[i], Station::Coordinates(i, i)));
        Models models(fixture.database);
        ChangeCounter counter(fixture.database);

        // The station writer stores a batch on its own thread; the signals arrive queued.
        QList<QPair<QString, Station>> batch;
        for (int i = 0; i < phones.size(); ++i)
            batch.append({phones[i], MapFixture::record(phones[i], Station::Coordinates(i + 40, i + 50))});
        bool written = false;
        std::unique_ptr<QThread> writer(
            QThread::create([&fixture, &written, batch] { written = fixture.database.updateStations(batch); }));
        writer->start();
        // Waiting for the thread to end makes it sound to read the flag it wrote through a
        // reference. The event loop does not run meanwhile, so queued signals are held until the
        // checks below.
        QVERIFY(writer->wait(30000));
        QVERIFY(written);

        for (int i = 0; i < phones.size(); ++i) {
            // The row is looked up once, before waiting. That holds because this batch only moves
            // markers and adds or removes no rows.
            const int row = models.lamps.indexByUid(models.lamps.lampUidForStation(phones[i]));
            QTRY_COMPARE_WITH_TIMEOUT(role(models.lamps, row, MapLampsListModel::LatitudeRole).toDouble(),
                                      double(i + 40), 10000);
        }
        QTest::qWait(400);  // four times the settling delay: a second pass would have run by now
        for (const QString &phone : phones)
            QCOMPARE(counter.of(models.lamps.lampUidForStation(phone)), 1);
    }

    // A station is known to the map by its phone, so a new phone must carry its marker, lamp and
    // line along instead of leaving them behind and creating a second marker.
    void phoneChangeKeepsOneMarker()
    {
        MapFixture fixture;
        QVERIFY(fixture.addStation(QStringLiteral("A"), Station::Coordinates(5, 6)));
        Models models(fixture.database);
        ChangeCounter counter(fixture.database);
        const QString marker = models.lamps.lampUidForStation(QStringLiteral("A"));
        models.lamps.addLamp(QStringLiteral("A"), 5.5, 6.5, QColor(Qt::green), 40, QString());
        models.lines.addLine(QStringLiteral("A"), marker, role(models.lamps, 1, MapLampsListModel::UidRole).toString());

        QSignalSpy lampsReset(&models.lamps, &QAbstractItemModel::modelReset);
        QSignalSpy linesReset(&models.lines, &QAbstractItemModel::modelReset);
        // The coordinates are the same as before and only the phone differs, so any write of the
        // marker would be needless.
        QVERIFY(fixture.updateStation(QStringLiteral("A"), Station::Coordinates(5, 6), QStringLiteral("A2")));
        // The reload brings the new phone; the marker, in its place, is not written again.
        QTRY_COMPARE_WITH_TIMEOUT(lampsReset.size(), 1, 10000);
        QTest::qWait(400);  // four times the settling delay: the marker pass has run by now
        QCOMPARE(counter.of(marker), 0);
        QCOMPARE(lampsReset.size(), 1);
        QCOMPARE(linesReset.size(), 1);
        QCOMPARE(models.lamps.rowCount(), 2);
        for (int row = 0; row < models.lamps.rowCount(); ++row)
            QCOMPARE(role(models.lamps, row, MapLampsListModel::StationPhoneRole).toString(), QStringLiteral("A2"));
        QCOMPARE(models.lamps.lampUidForStation(QStringLiteral("A2")), marker);
        QCOMPARE(models.lines.data(models.lines.index(0), MapLinesListModel::StationPhoneRole).toString(),
                 QStringLiteral("A2"));
        QCOMPARE(fixture.sqlite("SELECT count(*) FROM MapLamps WHERE type = 2"), QStringLiteral("1"));
    }

    // Removing a marker leaves its station and the coordinates in place. The marker stays away
    // until the next station edit, whose pass finds none and creates a new one at the edited
    // place.
    void removedMarkerComesBackWithANewUid()
    {
        MapFixture fixture;
        QVERIFY(fixture.addStation(QStringLiteral("A"), Station::Coordinates(5, 6)));
        Models models(fixture.database);
        const QString marker = models.lamps.lampUidForStation(QStringLiteral("A"));
        models.lamps.remove(0);
        QCOMPARE(models.lamps.rowCount(), 0);
        QCOMPARE(fixture.sqlite("SELECT count(*) FROM MapLamps"), QStringLiteral("0"));

        QVERIFY(fixture.updateStation(QStringLiteral("A"), Station::Coordinates(7, 8)));
        QTRY_COMPARE_WITH_TIMEOUT(models.lamps.rowCount(), 1, 10000);
        const QString renewed = models.lamps.lampUidForStation(QStringLiteral("A"));
        QVERIFY(!renewed.isEmpty());
        QVERIFY(renewed != marker);
        QCOMPARE(fixture.sqlite("SELECT uid, latitude, longitude FROM MapLamps"), renewed + QStringLiteral("|7.0|8.0"));
    }

    // One pair of models lives through both switches, so it has to drop the rows of the profile
    // being left and load those of the profile being entered.
    void followsAProfileSwitch()
    {
        MapFixture fixture;
        QVERIFY(fixture.addStation(QStringLiteral("A"), Station::Coordinates(5, 6)));
        Models models(fixture.database);
        models.lamps.addLamp(QStringLiteral("A"), 5.5, 6.5, QColor(Qt::green), 40, QString());
        models.lines.addLine(QStringLiteral("A"), models.lamps.lampUidForStation(QStringLiteral("A")),
                             role(models.lamps, 1, MapLampsListModel::UidRole).toString());

        fixture.profiles.setCurrentProfile(QStringLiteral("second"));
        // Checked without waiting: the models must already be empty when the switch returns. The
        // marker of the station added next comes later, with a station pass.
        QCOMPARE(models.lamps.rowCount(), 0);
        QCOMPARE(models.lines.rowCount(), 0);
        QVERIFY(fixture.addStation(QStringLiteral("Z"), Station::Coordinates(1, 1)));
        QTRY_COMPARE_WITH_TIMEOUT(models.lamps.rowCount(), 1, 10000);

        fixture.profiles.setCurrentProfile(QStringLiteral("default"));
        QCOMPARE(models.lamps.rowCount(), 2);
        QCOMPARE(models.lines.rowCount(), 1);
        // addLine is given no colour. This line runs from the black marker to the green lamp and
        // has to show the lamp's colour again after the reload.
        QCOMPARE(models.lines.data(models.lines.index(0), MapLinesListModel::ColorRole).value<QColor>(),
                 QColor(Qt::green));
    }
};

// Creates a core application without a GUI, which is enough for the event loop that the queued
// signals and the settling delay depend on.
QTEST_GUILESS_MAIN(TestMapLampsListModel)
#include "tst_maplampslistmodel.moc"
