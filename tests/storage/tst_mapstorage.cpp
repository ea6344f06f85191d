/*
 * Checks how PIRUNDatabase stores map lamps and the lines between them. The tests write through
 * the database's own methods, then look at the returned bool, the emitted signals and the stored
 * rows, which they read back through the getters or by SQL with a SqliteProbe opened on the same
 * path. The fixture is rebuilt for each run with the stations "A" and "B", because lamps and lines
 * name their station by phone and an unknown one is refused.
 */
#include "SqliteProbe.h"
#include "StorageFixture.h"
#include "TestSupport.h"

#include "storage/PIRUNDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::SqliteProbe;

namespace {

// The uid is new on each call, so two lamps made with the same arguments are still different
// lamps. A test that needs a duplicate has to reuse the object.
MapLamp lamp(const QString &phone, int type = MapLamp::Lamp)
{
    MapLamp l;
    l.uid = QUuid::createUuid();
    l.type = type;
    l.stationPhone = phone;
    l.coordinate = QGeoCoordinate(55.755826, 37.6173);
    l.color = QColor(255, 0, 0);
    l.power = 150;
    l.annotation = QString::fromUtf8("Опора 7");
    return l;
}

} // namespace

// QtTest calls init and cleanup around each test function and around each data row of failures, so
// no row sees what an earlier one stored.
class TestMapStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lampRoundTrip();
    void failures_data();
    void failures();
    void linesAndCascades();
    void manyLampsAtOnce();

private:
    // Owns the database; m_db only points into it and is valid from init to cleanup.
    std::unique_ptr<TestSupport::StorageFixture> m_storage;
    PIRUNDatabase *m_db = nullptr;
};

void TestMapStorage::init()
{
    m_storage = std::make_unique<TestSupport::StorageFixture>();
    m_db = &m_storage->database;
    for (const QString phone : {"A", "B"}) {
        Station s;
        s.phone = phone;
        QVERIFY(m_db->addStation(s));
    }
}

void TestMapStorage::cleanup()
{
    m_db = nullptr;
    m_storage.reset();
}

void TestMapStorage::lampRoundTrip()
{
    MapLamp red = lamp("A");
    MapLamp pole = lamp("A", MapLamp::Pole);
    pole.color = QColor(0, 128, 255, 100);  // transparency is not stored
    QSignalSpy added(m_db, &PIRUNDatabase::mapLampAdded);
    QVERIFY(m_db->addMapLamp(red));
    QVERIFY(m_db->addMapLamp(pole));
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.first().first().value<MapLamp>(), red);

    // Reading the columns by SQL shows the stored form itself, which a matching mistake in writing
    // and reading could hide from the getters.
    SqliteProbe probe(m_db->path());
    QCOMPARE(probe.rows("SELECT uid, type, latitude, longitude, color, power, annotation FROM MapLamps ORDER BY id").first(),
             (QVariantList{red.uid.toString(), 0, 55.755826, 37.6173, "#ff0000", 150, QString::fromUtf8("Опора 7")}));
    // 0, 128 and 255 in hex are 00, 80 and ff; the alpha of 100 leaves no trace.
    QCOMPARE(probe.value("SELECT color FROM MapLamps WHERE type = 1").toString(), QString("#0080ff"));

    const std::vector<MapLamp> lamps = m_db->getMapLamps();
    QCOMPARE(lamps.size(), size_t(2));
    QCOMPARE(lamps[0], red);
    // Only the colour is compared: pole still carries alpha 100, while the lamp read back is
    // opaque, so the whole objects would differ.
    QCOMPARE(lamps[1].color, QColor(0, 128, 255));

    // The uid stays the same and is what finds the row, so even the station may change. The
    // negative longitude checks that the sign survives.
    red.stationPhone = "B";
    red.power = 200;
    red.coordinate = QGeoCoordinate(1.5, -2.25);
    QSignalSpy changed(m_db, &PIRUNDatabase::mapLampChanged);
    QVERIFY(m_db->changeMapLamp(red));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_db->getMapLamps()[0], red);
}

void TestMapStorage::failures_data()
{
    // The text selects a branch in failures(). A row without a branch leaves ok true and fails at
    // QVERIFY(!ok).
    QTest::addColumn<QString>("operation");
    QTest::newRow("duplicate uid") << "duplicate";
    QTest::newRow("lamp of an unknown station") << "unknown station";
    QTest::newRow("invalid colour") << "invalid colour";
    QTest::newRow("change of an unknown uid") << "change unknown";
    QTest::newRow("remove of an unknown uid") << "remove unknown";
    QTest::newRow("line to an unknown lamp") << "line unknown end";
    QTest::newRow("line of an unknown station") << "line unknown station";
    QTest::newRow("remove of an unknown line") << "remove line unknown";
}

void TestMapStorage::failures()
{
    QFETCH(QString, operation);
    const MapLamp a = lamp("A");
    const MapLamp b = lamp("A");
    // Two lamps and a line are stored first, so that a refused operation has something it could
    // damage; the snapshot taken below must match at the end.
    QVERIFY(m_db->addMapLamp(a));
    QVERIFY(m_db->addMapLamp(b));
    QVERIFY(m_db->addMapLine({"A", a.uid, b.uid}));
    SqliteProbe probe(m_db->path());
    const auto before = probe.rows("SELECT * FROM MapLamps") + probe.rows("SELECT * FROM MapLines");

    int signalsSeen = 0;
    // These two signals can share a list because their pointers have one type, which an
    // initializer list requires.
    for (auto signal : {&PIRUNDatabase::mapLampAdded, &PIRUNDatabase::mapLampChanged})
        connect(m_db, signal, this, [&] { ++signalsSeen; });
    connect(m_db, &PIRUNDatabase::mapLampRemoved, this, [&] { ++signalsSeen; });
    connect(m_db, &PIRUNDatabase::mapLineAdded, this, [&] { ++signalsSeen; });
    connect(m_db, &PIRUNDatabase::mapLineRemoved, this, [&] { ++signalsSeen; });

    // Refusals by the schema or of the colour are logged; a write that matches nothing is not.
    const QStringList quiet{"change unknown", "remove unknown", "remove line unknown"};
    // ignoreMessage also demands the message: the test fails if no warning arrives. That is why
    // the quiet operations must not register one.
    if (!quiet.contains(operation))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    bool ok = true;
    if (operation == "duplicate") {
        // The very same lamp again, so its uid is already taken.
        ok = m_db->addMapLamp(a);
    } else if (operation == "unknown station") {
        ok = m_db->addMapLamp(lamp("nobody"));
    } else if (operation == "invalid colour") {
        MapLamp c = lamp("A");
        // A default-constructed QColor is invalid.
        c.color = QColor();
        ok = m_db->addMapLamp(c);
    } else if (operation == "change unknown") {
        // lamp() draws a new uid, so no stored row matches.
        ok = m_db->changeMapLamp(lamp("A"));
    } else if (operation == "remove unknown") {
        ok = m_db->removeMapLamp(QUuid::createUuid());
    } else if (operation == "line unknown end") {
        ok = m_db->addMapLine({"A", a.uid, QUuid::createUuid()});
    } else if (operation == "line unknown station") {
        ok = m_db->addMapLine({"nobody", a.uid, b.uid});
    } else if (operation == "remove line unknown") {
        ok = m_db->removeMapLine({"A", b.uid, a.uid});  // the other direction
    }
    QVERIFY(!ok);
    QCOMPARE(signalsSeen, 0);
    QCOMPARE(probe.rows("SELECT * FROM MapLamps") + probe.rows("SELECT * FROM MapLines"), before);
}

void TestMapStorage::linesAndCascades()
{
    const MapLamp a = lamp("A");
    const MapLamp b = lamp("A");
    const MapLamp c = lamp("B", MapLamp::StationMarker);
    for (const MapLamp &l : {a, b, c})
        QVERIFY(m_db->addMapLamp(l));
    QSignalSpy lineAdded(m_db, &PIRUNDatabase::mapLineAdded);
    QVERIFY(m_db->addMapLine({"A", a.uid, b.uid}));
    // Direction counts: b to a is stored as a second line beside a to b.
    QVERIFY(m_db->addMapLine({"A", b.uid, a.uid}));
    // A line of station "B" may end at a lamp of station "A". The cascade at the end depends on
    // this.
    QVERIFY(m_db->addMapLine({"B", c.uid, a.uid}));
    QCOMPARE(lineAdded.size(), 3);
    QCOMPARE(m_db->getMapLines().size(), size_t(3));
    QCOMPARE(m_db->getMapLines()[0], (MapLine{"A", a.uid, b.uid}));

    QSignalSpy lineRemoved(m_db, &PIRUNDatabase::mapLineRemoved);
    QVERIFY(m_db->removeMapLine({"A", b.uid, a.uid}));
    QCOMPARE(lineRemoved.size(), 1);
    QCOMPARE(m_db->getMapLines().size(), size_t(2));

    // Removing a lamp takes its lines; removing a station its lamps and lines.
    QSignalSpy lampRemoved(m_db, &PIRUNDatabase::mapLampRemoved);
    // Of the two remaining lines, a to b goes with its lamp and c to a stays.
    QVERIFY(m_db->removeMapLamp(b.uid));
    QCOMPARE(lampRemoved.first().first().toUuid(), b.uid);
    QCOMPARE(m_db->getMapLines(), (std::vector<MapLine>{{"B", c.uid, a.uid}}));
    // Lamp a goes with station "A", and the line c to a goes with lamp a although it belongs to
    // "B". Only lamp c is left.
    QVERIFY(m_db->removeStation("A"));
    QVERIFY(m_db->getMapLines().empty());
    QCOMPARE(m_db->getMapLamps().size(), size_t(1));
}


// Many rows in one call: each announced as a single write would announce it; a refused row costs
// only itself.
void TestMapStorage::manyLampsAtOnce()
{
    QSignalSpy added(m_db, &PIRUNDatabase::mapLampAdded);
    QSignalSpy changed(m_db, &PIRUNDatabase::mapLampChanged);
    std::vector<MapLamp> lamps{lamp(QStringLiteral("A")), lamp(QStringLiteral("B"), MapLamp::StationMarker),
                               lamp(QStringLiteral("A"), MapLamp::Pole)};
    QVERIFY(m_db->addMapLamps(lamps));
    QCOMPARE(added.size(), 3);
    // The signals come in the order of the vector, each with the lamp of its own position.
    for (size_t i = 0; i < lamps.size(); ++i)
        QCOMPARE(added.at(qsizetype(i)).at(0).value<MapLamp>(), lamps[i]);
    QCOMPARE(m_db->getMapLamps(), lamps);

    // A lamp of no station and a lamp already stored are refused; the rows beside them are stored.
    added.clear();
    const std::vector<MapLamp> mixed{lamp(QStringLiteral("B")), lamp(QStringLiteral("Z")), lamps[0],
                                     lamp(QStringLiteral("A"))};
    // One refused row makes the result false, yet the good rows stay: positions 0 and 3 are added
    // to the three stored before, which gives 5.
    QVERIFY(!m_db->addMapLamps(mixed));
    QCOMPARE(added.size(), 2);
    QCOMPARE(added.at(0).at(0).value<MapLamp>(), mixed[0]);
    QCOMPARE(added.at(1).at(0).value<MapLamp>(), mixed[3]);
    QCOMPARE(m_db->getMapLamps().size(), size_t(5));

    // Changes: an unknown uid changes nothing and is not announced; the others are.
    std::vector<MapLamp> moved{lamps[0], lamp(QStringLiteral("A")), lamps[2]};
    moved[0].coordinate = QGeoCoordinate(10, 20);
    moved[2].coordinate = QGeoCoordinate(30, 40);
    QVERIFY(!m_db->changeMapLamps(moved));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).value<MapLamp>(), moved[0]);
    QCOMPARE(changed.at(1).at(0).value<MapLamp>(), moved[2]);
    const std::vector<MapLamp> stored = m_db->getMapLamps();
    QCOMPARE(stored[0], moved[0]);
    QCOMPARE(stored[2], moved[2]);
    // An empty list counts as success.
    QVERIFY(m_db->changeMapLamps({}));

    // Moves write the places alone, and are announced as changes.
    changed.clear();
    // Two stored lamps and an unknown one, so the call returns false but still moves the first
    // two.
    std::vector<MapLamp> places{stored[0], stored[1], lamp(QStringLiteral("A"))};
    places[0].coordinate = QGeoCoordinate(11, 21);
    places[0].annotation = QStringLiteral("not written");
    places[1].coordinate = QGeoCoordinate(12, 22);
    QVERIFY(!m_db->moveMapLamps(places));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).value<MapLamp>(), places[1]);
    // Built from the earlier state with just the two coordinates replaced, so the altered
    // annotation of places[0] would show up as a difference if it had been written.
    std::vector<MapLamp> expected = stored;
    expected[0].coordinate = places[0].coordinate;
    expected[1].coordinate = places[1].coordinate;
    QCOMPARE(m_db->getMapLamps(), expected);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMapStorage)
#include "tst_mapstorage.moc"
