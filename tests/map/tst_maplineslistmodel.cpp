#include "MapFixture.h"

#include "map/MapLampsListModel.h"
#include "map/MapLinesListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// The map's cable lines: colours and geometry taken from their ends, and following the lamps.
class TestMapLinesListModel : public QObject
{
    Q_OBJECT

private:
    using Tester = QAbstractItemModelTester;

    // Stations A and B, each located and so marked, and both models over them.
    struct Setup
    {
        Setup()
        {
            QVERIFY(fixture.addStation(QStringLiteral("A"), Station::Coordinates(0, 0)));
            QVERIFY(fixture.addStation(QStringLiteral("B"), Station::Coordinates(0, 0.05)));
            lamps = std::make_unique<MapLampsListModel>(fixture.database);
            lines = std::make_unique<MapLinesListModel>(fixture.database);
            lampsTester = std::make_unique<Tester>(lamps.get(), Tester::FailureReportingMode::QtTest);
            linesTester = std::make_unique<Tester>(lines.get(), Tester::FailureReportingMode::QtTest);
        }

        QString marker(const QString &phone) const { return lamps->lampUidForStation(phone); }

        // Adds a lamp (or pole) of station A; gives its uid text.
        QString lamp(const QGeoCoordinate &place, const QColor &color, int type = MapLamp::Lamp)
        {
            if (type == MapLamp::Pole)
                lamps->addPole(QStringLiteral("A"), place.latitude(), place.longitude(), color);
            else
                lamps->addLamp(QStringLiteral("A"), place.latitude(), place.longitude(), color, 100, QString());
            const int row = lamps->rowCount() - 1;
            return lamps->data(lamps->index(row), MapLampsListModel::UidRole).toString();
        }

        QVariant line(int row, int role) const { return lines->data(lines->index(row), role); }
        QGeoCoordinate point(int row, int role) const { return line(row, role).value<QGeoCoordinate>(); }

        MapFixture fixture;
        std::unique_ptr<MapLampsListModel> lamps;
        std::unique_ptr<MapLinesListModel> lines;
        std::unique_ptr<Tester> lampsTester;
        std::unique_ptr<Tester> linesTester;
    };

    // Every row of a model, each role's value as text, in row order.
    static QStringList rowsOf(const QAbstractItemModel &model)
    {
        QStringList rows;
        QList<int> roles = model.roleNames().keys();
        std::sort(roles.begin(), roles.end());
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList values;
            for (int role : roles) {
                const QVariant value = model.index(row, 0).data(role);
                values.append(value.metaType() == QMetaType::fromType<QGeoCoordinate>()
                                  ? value.value<QGeoCoordinate>().toString()
                                  : value.toString());
            }
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows;
    }

    static QGeoCoordinate east(double metres) { return QGeoCoordinate(0, 0).atDistanceAndAzimuth(metres, 90); }

    static void compareCoordinates(const QGeoCoordinate &actual, const QGeoCoordinate &expected)
    {
        QVERIFY2(std::abs(actual.latitude() - expected.latitude()) < 1e-6
                     && std::abs(actual.longitude() - expected.longitude()) < 1e-6,
                 qPrintable(actual.toString() + QStringLiteral(" instead of ") + expected.toString()));
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
    }

    void colourFromTheEnds_data()
    {
        // An end is "marker A", "marker B", or a lamp or pole given as "lamp <colour>" / "pole <colour>".
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("red lamp to blue lamp") << "lamp #ff0000" << "lamp #0000ff" << QColor(127, 0, 127);
        QTest::newRow("lamp to pole, odd sums") << "lamp #010203" << "pole #fefdfc" << QColor(127, 127, 127);
        QTest::newRow("transparency is not stored") << "lamp #80ff0000" << "lamp #800000ff" << QColor(127, 0, 127);
        QTest::newRow("marker to green lamp") << "marker A" << "lamp #00ff00" << QColor(0, 255, 0);
        QTest::newRow("green lamp to marker") << "lamp #00ff00" << "marker A" << QColor(0, 255, 0);
        QTest::newRow("half-transparent lamp to marker") << "lamp #80123456" << "marker A" << QColor(0x12, 0x34, 0x56);
        QTest::newRow("marker to marker") << "marker A" << "marker B" << QColor(Qt::black);
    }

    void colourFromTheEnds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QColor, expected);
        Setup setup;
        auto end = [&setup](const QString &endText) {
            const QString kind = endText.section(QLatin1Char(' '), 0, 0);
            const QString value = endText.section(QLatin1Char(' '), 1);
            if (kind == QLatin1String("marker"))
                return setup.marker(value);
            return setup.lamp(east(10), QColor::fromString(value), kind == QLatin1String("pole") ? MapLamp::Pole
                                                                                                 : MapLamp::Lamp);
        };
        setup.lines->addLine(QStringLiteral("A"), end(from), end(to));
        QCOMPARE(setup.line(0, MapLinesListModel::ColorRole).value<QColor>(), expected);
        QCOMPARE(setup.line(0, MapLinesListModel::ColorRole).value<QColor>().alpha(), 255);

        // A fresh read of the tables gives the same line.
        MapLinesListModel reread(setup.fixture.database);
        QCOMPARE(reread.data(reread.index(0), MapLinesListModel::ColorRole).value<QColor>(), expected);
    }

    void aPairIsAddedOnce()
    {
        Setup setup;
        const QString a = setup.lamp(east(0), QColor(Qt::red));
        const QString b = setup.lamp(east(20), QColor(Qt::red));
        setup.lines->addLine(QStringLiteral("A"), a, b);
        setup.lines->addLine(QStringLiteral("A"), b, a);
        setup.lines->addLine(QStringLiteral("A"), a.mid(1, a.size() - 2), b.mid(1, b.size() - 2));
        setup.lines->addLine(QStringLiteral("B"), b, a);  // the phone takes no part in the comparison
        QCOMPARE(setup.lines->rowCount(), 1);
        QCOMPARE(setup.fixture.sqlite("SELECT count(*) FROM MapLines"), QStringLiteral("1"));

        // Roles give the uids as values, get() as braced text.
        QCOMPARE(setup.line(0, MapLinesListModel::FromIdRole).value<QUuid>(), QUuid::fromString(a));
        const QVariantMap got = setup.lines->get(0).toMap();
        QCOMPARE(got.value("fromId").toString(), a);
        QCOMPARE(got.value("toId").toString(), b);
        QCOMPARE(got.value("stationPhone").toString(), QStringLiteral("A"));
        QVERIFY(!got.contains("distance"));
        QVERIFY(!setup.lines->get(1).isValid());

        // Removing deletes the stored direction; indexes outside the list do nothing.
        setup.lines->removeLine(1);
        setup.lines->removeLine(-1);
        QCOMPARE(setup.lines->rowCount(), 1);
        setup.lines->removeLine(0);
        QCOMPARE(setup.lines->rowCount(), 0);
        QCOMPARE(setup.fixture.sqlite("SELECT count(*) FROM MapLines"), QStringLiteral("0"));
    }

    void geometryFollowsTheLamps()
    {
        Setup setup;
        const QString start = setup.lamp(east(0), QColor(Qt::red));
        const QString middle = setup.lamp(east(1000), QColor(Qt::blue));
        const QString far = setup.lamp(east(3000), QColor(Qt::blue));
        const QString other = setup.lamp(QGeoCoordinate(1, 1), QColor(Qt::green));
        setup.lines->addLine(QStringLiteral("A"), start, middle);
        setup.lines->addLine(QStringLiteral("A"), far, other);
        setup.lines->addLine(QStringLiteral("A"), middle, far);

        // 1000 m due east along the equator: the centre lies 500 m east of the start.
        QCOMPARE(setup.point(0, MapLinesListModel::FromPointRole), QGeoCoordinate(0, 0));
        QVERIFY(std::abs(setup.line(0, MapLinesListModel::DistanceRole).toDouble() - 1000) < 1e-3);
        compareCoordinates(setup.point(0, MapLinesListModel::CenterPointRole), east(500));
        compareCoordinates(setup.point(0, MapLinesListModel::CenterPointRole),
                           QGeoCoordinate(0, east(1000).longitude() / 2));

        // Moving the middle lamp updates its two lines, each with one notification.
        QSignalSpy changed(setup.lines.get(), &QAbstractItemModel::dataChanged);
        setup.lamps->changeLamp(setup.lamps->indexByUid(middle), 0, east(2000).longitude(), QColor(Qt::red), 100,
                                QString());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 2);
        compareCoordinates(setup.point(0, MapLinesListModel::ToPointRole), east(2000));
        compareCoordinates(setup.point(0, MapLinesListModel::CenterPointRole), east(1000));
        QVERIFY(std::abs(setup.line(0, MapLinesListModel::DistanceRole).toDouble() - 2000) < 1e-3);
        QCOMPARE(setup.line(0, MapLinesListModel::ColorRole).value<QColor>(), QColor(Qt::red));
        compareCoordinates(setup.point(2, MapLinesListModel::FromPointRole), east(2000));
        QVERIFY(std::abs(setup.line(2, MapLinesListModel::DistanceRole).toDouble() - 1000) < 1e-3);
        QCOMPARE(setup.line(2, MapLinesListModel::ColorRole).value<QColor>(), QColor(127, 0, 127));

        // Removing it removes its lines only, in the model and the table.
        QSignalSpy removed(setup.lines.get(), &QAbstractItemModel::rowsRemoved);
        setup.lamps->remove(setup.lamps->indexByUid(middle));
        QCOMPARE(removed.size(), 2);
        QCOMPARE(setup.lines->rowCount(), 1);
        QCOMPARE(setup.line(0, MapLinesListModel::FromIdRole).value<QUuid>(), QUuid::fromString(far));
        QCOMPARE(setup.fixture.sqlite("SELECT count(*) FROM MapLines"), QStringLiteral("1"));

        // A station marker moved with its station carries its lines along.
        setup.lines->addLine(QStringLiteral("A"), setup.marker(QStringLiteral("A")), other);
        QVERIFY(setup.fixture.updateStation(QStringLiteral("A"), Station::Coordinates(0.5, 0.5)));
        QTRY_COMPARE_WITH_TIMEOUT(setup.point(1, MapLinesListModel::FromPointRole), QGeoCoordinate(0.5, 0.5), 10000);
    }

    // A removed station takes its own lines, and the lines of others ending at one of its items,
    // out of the model row by row (no reset); the rows left, their order, ends and colours are
    // those a fresh read of the tables gives. The lamps follow alike.
    void stationRemovalIsFollowed()
    {
        Setup setup;
        MapFixture &fixture = setup.fixture;
        for (const char *phone : {"C", "E"})
            QVERIFY(fixture.addStation(QLatin1String(phone), Station::Coordinates(0.1, 0.1)));
        QVERIFY(fixture.addStation(QStringLiteral("D")));  // not located: no marker
        QTRY_VERIFY_WITH_TIMEOUT(!setup.marker(QStringLiteral("E")).isEmpty(), 10000);
        auto item = [&setup](const QString &phone, double metres, const QColor &color, bool pole = false) {
            if (pole)
                setup.lamps->addPole(phone, 0, east(metres).longitude(), color);
            else
                setup.lamps->addLamp(phone, 0, east(metres).longitude(), color, 100, QString());
            return setup.lamps->data(setup.lamps->index(setup.lamps->rowCount() - 1), MapLampsListModel::UidRole)
                .toString();
        };
        const QString a1 = item(QStringLiteral("A"), 10, QColor(Qt::red));
        const QString a2 = item(QStringLiteral("A"), 20, QColor(Qt::blue), true);
        const QString b1 = item(QStringLiteral("B"), 30, QColor(Qt::green));
        const QString d1 = item(QStringLiteral("D"), 40, QColor(Qt::yellow));
        const QString e1 = item(QStringLiteral("E"), 50, QColor(Qt::cyan));
        const QString markerA = setup.marker(QStringLiteral("A"));
        const QString markerB = setup.marker(QStringLiteral("B"));
        const QString markerE = setup.marker(QStringLiteral("E"));
        const QList<QStringList> lines{{"A", markerA, a1}, {"B", markerB, b1}, {"A", a1, a2}, {"E", e1, markerE},
                                       {"A", a2, b1},      {"B", b1, a1},      {"E", e1, d1}, {"B", markerB, markerA}};
        for (const QStringList &line : lines)
            setup.lines->addLine(line[0], line[1], line[2]);
        QCOMPARE(setup.lines->rowCount(), lines.size());

        // C has no items, D no marker but a lamp that a line of E ends at, A lines of its own
        // and lines of B ending at its items.
        const QList<QPair<QString, int>> removals{{"C", 0}, {"A", 5}, {"D", 1}, {"B", 1}};
        for (const auto &[phone, gone] : removals) {
            QSignalSpy reset(setup.lines.get(), &QAbstractItemModel::modelReset);
            QSignalSpy removed(setup.lines.get(), &QAbstractItemModel::rowsRemoved);
            const int before = setup.lines->rowCount();
            QVERIFY(fixture.database.removeStation(phone));
            QCOMPARE(setup.lines->rowCount(), before - gone);
            QCOMPARE(removed.size(), gone);
            QVERIFY(reset.isEmpty());
            QCOMPARE(rowsOf(*setup.lines), rowsOf(MapLinesListModel(fixture.database)));
            QTRY_COMPARE_WITH_TIMEOUT(rowsOf(*setup.lamps), rowsOf(MapLampsListModel(fixture.database)), 10000);
        }
        QCOMPARE(setup.lines->rowCount(), 1);
        QCOMPARE(setup.lines->get(0).toMap().value("toId").toString(), markerE);

        // What is left still follows its lamps.
        setup.lamps->changeLamp(setup.lamps->indexByUid(e1), 0, east(60).longitude(), QColor(Qt::magenta), 100,
                                QString());
        QCOMPARE(rowsOf(*setup.lines), rowsOf(MapLinesListModel(fixture.database)));
    }

    // A line whose end is no stored item cannot be stored: it is not listed, and that is told.
    void aLineToAnUnknownItemIsRefused()
    {
        Setup setup;
        const QString end = setup.lamp(east(100), QColor(Qt::red));
        QSignalSpy failed(setup.lines.get(), &MapLinesListModel::writeFailed);
        setup.lines->addLine(QStringLiteral("A"), QUuid::createUuid().toString(), end);
        QCOMPARE(setup.lines->rowCount(), 0);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(setup.fixture.sqlite("SELECT count(*) FROM MapLines"), QStringLiteral("0"));
    }

    // Lines the storage refuses (a full disk): the list shows what is stored, as the next start
    // shows it, and each refused edit is told once; taken once the storage takes writes again.
    void refusedLineEditsShowWhatIsStored()
    {
        Setup setup;
        const QString first = setup.lamp(east(100), QColor(Qt::red));
        const QString second = setup.lamp(east(200), QColor(Qt::blue));
        setup.lines->addLine(QStringLiteral("A"), setup.marker(QStringLiteral("A")), first);
        const QString stored = setup.fixture.sqlite("SELECT * FROM MapLines");
        const QVariant listed = setup.lines->get(0);
        QSignalSpy failed(setup.lines.get(), &MapLinesListModel::writeFailed);
        QVERIFY(setup.fixture.refuseMapWrites());

        setup.lines->addLine(QStringLiteral("A"), first, second);
        QCOMPARE(setup.lines->rowCount(), 1);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.last().first().toString(),
                 QStringLiteral("Не удалось сохранить новую линию в базе данных профиля. На карте показано то, что "
                                "сохранено."));
        setup.lines->removeLine(0);
        QCOMPARE(setup.lines->rowCount(), 1);
        QCOMPARE(setup.lines->get(0), listed);
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.last().first().toString(),
                 QStringLiteral("Не удалось удалить линию из базы данных профиля. На карте показано то, что "
                                "сохранено."));
        QCOMPARE(setup.fixture.sqlite("SELECT * FROM MapLines"), stored);
        QCOMPARE(MapLinesListModel(setup.fixture.database).get(0), listed);

        // The lines' pair check still sees the listed line after the refused removal.
        QVERIFY(setup.fixture.refuseMapWrites(false));
        setup.lines->addLine(QStringLiteral("A"), first, setup.marker(QStringLiteral("A")));
        QCOMPARE(setup.lines->rowCount(), 1);
        setup.lines->addLine(QStringLiteral("A"), first, second);
        setup.lines->removeLine(0);
        QCOMPARE(setup.lines->rowCount(), 1);
        QCOMPARE(setup.fixture.sqlite("SELECT count(*) FROM MapLines"), QStringLiteral("1"));
        QCOMPARE(failed.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMapLinesListModel)
#include "tst_maplineslistmodel.moc"
