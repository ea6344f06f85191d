/*
 * Tests RS485PortManager through its public calls and signals. The table-driven tests check its
 * static helpers, the lookup of ports and the counting of holders on ports that do not exist. The
 * later tests open one end of a pseudo-terminal pair, and some run a python slave on the other end
 * to see which bytes really cross the line. Signals are queued to a ManagerRecorder on the test's
 * thread, so its list grows only while the test runs the event loop, as QTRY macros and qWaitFor
 * do. Recorder, slave and debug log fill independently, so a test waits for each one whose timing
 * is not fixed by another.
 */
#include "hostdevices/RS485PortManager.h"
#include "hostdevices/RadioMetaTypes.h"

#include "LogCapture.h"
#include "PtyPair.h"
#include "PythonPeer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::PtyPair;
using TestSupport::PythonPeer;

namespace {

// Upper limit in milliseconds for one wait. The waits end as soon as their condition holds, so
// only a failing test takes this long.
constexpr int Patience = 15000;

// Debug lines that contain `text`.
int countLines(const LogCapture &log, const QString &text)
{
    // filter() keeps the messages that contain the text anywhere, so a fragment of a line is
    // enough, and a message counts once even if it holds the text twice.
    return int(log.messages(QtDebugMsg).filter(text).size());
}

// What the manager reports, in order, on the test's thread.
class ManagerRecorder : public QObject
{
public:
    // One signal, flattened so that all five kinds fit in a single ordered list. Fields that a
    // signal does not carry stay empty, and replyExpected means something for "sent" alone.
    struct Report
    {
        QString kind;
        QString name;
        QUuid id;
        QByteArray data;
        bool replyExpected = false;
    };

    // Every connection is queued with this object as the context, so the lambdas run in the thread
    // that made the recorder. That is why reports needs no lock, and also why a count read without
    // running the event loop first may be behind the manager.
    explicit ManagerRecorder(RS485PortManager *manager)
    {
        connect(manager, &RS485PortManager::portOpened, this, [this](const QString &name) {
            reports.append({QStringLiteral("opened"), name, {}, {}, false});
        }, Qt::QueuedConnection);
        connect(manager, &RS485PortManager::portClosed, this, [this](const QString &name) {
            reports.append({QStringLiteral("closed"), name, {}, {}, false});
        }, Qt::QueuedConnection);
        connect(manager, &RS485PortManager::dataSent, this,
                [this](const QString &name, const QUuid &id, const QByteArray &data, bool replyExpected) {
                    reports.append({QStringLiteral("sent"), name, id, data, replyExpected});
                }, Qt::QueuedConnection);
        connect(manager, &RS485PortManager::dataReceived, this,
                [this](const QString &name, const QUuid &id, const QByteArray &data) {
                    reports.append({QStringLiteral("received"), name, id, data, false});
                }, Qt::QueuedConnection);
        connect(manager, &RS485PortManager::dataNotReceived, this,
                [this](const QString &name, const QUuid &id, const QByteArray &data) {
                    reports.append({QStringLiteral("notReceived"), name, id, data, false});
                }, Qt::QueuedConnection);
    }

    // A null id works as a wildcard: count("sent") counts every sent report, count("sent", id)
    // those of one request. Reports that carry a null id themselves, such as idle data, can
    // therefore not be counted apart this way; read them through of().
    int count(const QString &kind, const QUuid &id = QUuid()) const
    {
        int found = 0;
        for (const Report &report : reports)
            found += report.kind == kind && (id.isNull() || report.id == id) ? 1 : 0;
        return found;
    }
    // Returns copies in the order of arrival, so first() and last() mean oldest and newest. The
    // list is empty if nothing matches, so check or wait for a count before calling either.
    QList<Report> of(const QString &kind) const
    {
        QList<Report> found;
        for (const Report &report : reports) {
            if (report.kind == kind)
                found.append(report);
        }
        return found;
    }

    QList<Report> reports;
};

// Switches the worker's traffic trace on for managers made during its lifetime.
class ScopedDebug
{
public:
    ScopedDebug() { qputenv("DRAVIN_RS485_DEBUG", "1"); }
    // Removes the variable instead of putting an earlier value back, so a value set outside the
    // test run is gone after the first use.
    ~ScopedDebug() { qunsetenv("DRAVIN_RS485_DEBUG"); }
};

// The hex texts of the requests the slave has reported so far, oldest first. Bytes 01 02 appear as
// "0102".
QStringList slaveRequests(const PythonPeer &slave)
{
    QStringList requests;
    for (const QJsonObject &report : slave.reportsWith(QStringLiteral("rx")))
        requests.append(report.value(QStringLiteral("rx")).toString());
    return requests;
}

// A manager holding the device end of a pty pair, optionally with a python slave
// on the other end.
struct OpenPort
{
    // The order of the members matters. recorder needs a constructed manager and portId needs a
    // constructed pty, while destruction runs backwards: the recorder goes first, then the
    // manager, and the slave and the pty pair outlive the manager that uses them.
    PtyPair pty;
    std::unique_ptr<PythonPeer> slave;
    RS485PortManager manager;
    ManagerRecorder recorder{&manager};
    QString portId = pty.devicePath();

    // Returns true once the port has been reported open. With a slave, the slave must first say it
    // is ready, so that it is listening before any request can be sent. A false result covers a
    // missing pty pair, a silent slave and a port that did not open, so callers wrap it in
    // QVERIFY.
    bool open(bool withSlave)
    {
        if (!pty.isReady())
            return false;
        if (withSlave) {
            slave = std::make_unique<PythonPeer>(QStringLiteral("tests/hostdevices/rs485_slave.py"),
                                                 QStringList{pty.peerPath()});
            if (!QTest::qWaitFor([this] { return slave->count(QStringLiteral("ready")) == 1; }, Patience))
                return false;
        }
        // The answer 1 means that this is the port's first holder. The "opened" report is queued,
        // so it is qWaitFor, which runs the event loop, that lets the recorder see it.
        return manager.acquirePort(portId, SerialSettings()) == 1
            && QTest::qWaitFor([this] { return recorder.count(QStringLiteral("opened")) == 1; }, Patience);
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row.
class TestRS485PortManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void parsePortId_data();
    void parsePortId();
    void workerLookup_data();
    void workerLookup();
    void makeSerialSettings_data();
    void makeSerialSettings();
    void byteTime_data();
    void byteTime();
    void differentSerialSettings_data();
    void differentSerialSettings();
    void holderCounts_data();
    void holderCounts();
    void unknownPortAnswersAtOnce();
    void defaultsOfTheSeams();

    void reportsEachRequest();
    void settingsThatCannotBeAppliedDropTheRequest();
    void reopensOnceAfterMissedReplies();
    void vanishedPortIsNoticedWhileIdle();
    void blockingSenderGivesUpAndWithdraws();
};

void TestRS485PortManager::initTestCase()
{
    // Qt Test calls this once before the first test, so the registration is in place for every
    // manager made below.
    Radio::registerMetaTypes();
}

// The text is cut at each "#": the first piece is the name, the second the serial number, and the
// rest is dropped. "ttyS1#A55#junk#x" gives "ttyS1" and "A55", and the canonical form joins those
// two again as "ttyS1#A55". An empty serial number also loses its "#", so "COM7#" and "COM7" have
// the same canonical form.
void TestRS485PortManager::parsePortId_data()
{
    QTest::addColumn<QString>("portId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("name alone") << "ttyUSB3" << "ttyUSB3" << "" << "ttyUSB3";
    QTest::newRow("with serial") << "COM7#FT4XK2" << "COM7" << "FT4XK2" << "COM7#FT4XK2";
    QTest::newRow("empty serial") << "COM7#" << "COM7" << "" << "COM7";
    QTest::newRow("more than one #") << "ttyS1#A55#junk#x" << "ttyS1" << "A55" << "ttyS1#A55";
    QTest::newRow("serial only") << "#A55" << "" << "A55" << "#A55";
    QTest::newRow("path") << "/dev/serial/by-id/usb-x#Q9" << "/dev/serial/by-id/usb-x" << "Q9"
                          << "/dev/serial/by-id/usb-x#Q9";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestRS485PortManager::parsePortId()
{
    QFETCH(QString, portId);
    QFETCH(QString, name);
    QFETCH(QString, serialNumber);
    QFETCH(QString, canonical);
    const RS485PortManager::PortId parsed = RS485PortManager::parsePortId(portId);
    QCOMPARE(parsed.name, name);
    QCOMPARE(parsed.serialNumber, serialNumber);
    QCOMPARE(parsed.canonical(), canonical);
}

void TestRS485PortManager::workerLookup_data()
{
    // Ports that do not exist: their workers only search.
    QTest::addColumn<QString>("acquired");
    // The id used for the questions after the acquire. If either id has a serial number, the
    // serial numbers must be equal and the name is ignored; without any, the names must match
    // exactly.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("users");
    QTest::newRow("same portId") << "/absent/a#SN1" << "/absent/a#SN1" << 1;
    QTest::newRow("serial decides over name") << "/absent/a#SN1" << "/absent/b#SN1" << 1;
    QTest::newRow("other serial, same name") << "/absent/a#SN1" << "/absent/a#SN2" << 0;
    QTest::newRow("name only misses a worker with serial") << "/absent/a#SN1" << "/absent/a" << 0;
    QTest::newRow("name only") << "/absent/a" << "/absent/a" << 1;
    QTest::newRow("trailing # is the name alone") << "/absent/a" << "/absent/a#" << 1;
    QTest::newRow("serial misses a worker without one") << "/absent/a" << "/absent/a#SN1" << 0;
    QTest::newRow("names are case-sensitive") << "ttyABSENT" << "ttyabsent" << 0;
    QTest::newRow("other name") << "/absent/a" << "/absent/b" << 0;
}

void TestRS485PortManager::workerLookup()
{
    QFETCH(QString, acquired);
    QFETCH(QString, asked);
    QFETCH(int, users);
    RS485PortManager manager;
    QCOMPARE(manager.acquirePort(acquired, SerialSettings()), 1);
    QCOMPARE(manager.portUsers(asked), users);
    // Finding the worker makes this the last release, which answers 0. A miss answers -1: after
    // acquiring "/absent/a#SN1", releasing "/absent/b#SN1" gives 0 and releasing "/absent/a#SN2"
    // gives -1.
    QCOMPARE(manager.releasePort(asked), users == 1 ? 0 : -1);
}

void TestRS485PortManager::makeSerialSettings_data()
{
    using namespace RS485PortSettings;
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("delay");
    // The expected numbers follow QSerialPort's enum values, not the positions in
    // RS485PortSettings. Even, odd, space and mark parity become 2, 3, 4 and 5, and one and a half
    // stop bits become 3. So 7E2 with hardware flow control at 19200 and a delay of 15 reads
    // 19200, 7, 2, 2, 1, 15.
    QTest::addColumn<QList<int>>("expected"); // baud, data, stop, parity, flow, delay
    QTest::newRow("defaults") << 9600 << int(DataBits8) << int(StopBits1) << int(ParityNone) << int(ControlNone) << 0
                              << QList<int>{9600, 8, 1, 0, 0, 0};
    QTest::newRow("7E2 hardware") << 19200 << int(DataBits7) << int(StopBits2) << int(ParityEven)
                                  << int(ControlHardware) << 15 << QList<int>{19200, 7, 2, 2, 1, 15};
    QTest::newRow("6O1.5 software") << 1200 << int(DataBits6) << int(StopBits1andHalf) << int(ParityOdd)
                                    << int(ControlSoftware) << 3 << QList<int>{1200, 6, 3, 3, 2, 3};
    QTest::newRow("5 space") << 300 << int(DataBits5) << int(StopBits1) << int(ParitySpace) << int(ControlNone)
                             << 0 << QList<int>{300, 5, 1, 4, 0, 0};
    QTest::newRow("mark") << 115200 << int(DataBits8) << int(StopBits1) << int(ParityMark) << int(ControlNone)
                          << 250 << QList<int>{115200, 8, 1, 5, 0, 250};
}

void TestRS485PortManager::makeSerialSettings()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QFETCH(int, parity);
    QFETCH(int, flow);
    QFETCH(int, delay);
    QFETCH(QList<int>, expected);
    // The table carries plain ints, so they are cast back to the enums the function takes.
    const SerialSettings settings = RS485PortManager::makeSerialSettings(
        baud, RS485PortSettings::DataBits(dataBits), RS485PortSettings::StopBits(stopBits),
        RS485PortSettings::Parity(parity), RS485PortSettings::FlowControl(flow), delay);
    // Putting the fields in one list lets a single compare cover all six. The order must match
    // that of the expected column.
    const QList<int> actual{settings.baudRate, settings.dataBits, settings.stopBits,
                            settings.parity, settings.flowControl, settings.delayAfterReceive};
    QCOMPARE(actual, expected);
}

void TestRS485PortManager::byteTime_data()
{
    QTest::addColumn<SerialSettings>("settings");
    // Data bits plus stop bits, plus one if there is any parity. 8N1 gives 8 + 1 = 9 and 7E2 gives
    // 7 + 2 + 1 = 10. Stop bits coded 3, which is one and a half, count as two, so 8O1.5 gives 8 +
    // 2 + 1 = 11. Flow control adds nothing.
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("characterTime"); // whole ms, rounded up
    QTest::newRow("8N1 9600") << SerialSettings{9600, 8, 1, 0, 0, 0} << 9 << 1;
    QTest::newRow("8N1 1200") << SerialSettings{1200, 8, 1, 0, 0, 0} << 9 << 8;
    QTest::newRow("8N1 115200") << SerialSettings{115200, 8, 1, 0, 0, 0} << 9 << 1;
    QTest::newRow("7E2 9600") << SerialSettings{9600, 7, 2, 2, 0, 0} << 10 << 2;
    QTest::newRow("8O1.5 2400") << SerialSettings{2400, 8, 3, 3, 0, 0} << 11 << 5;
    QTest::newRow("5N1 300") << SerialSettings{300, 5, 1, 0, 0, 0} << 6 << 20;
    QTest::newRow("6 mark 2 stop 4800") << SerialSettings{4800, 6, 2, 5, 1, 0} << 9 << 2;
    QTest::newRow("no data bits counts 8") << SerialSettings{9600, 0, 1, 0, 0, 0} << 9 << 1;
}

void TestRS485PortManager::byteTime()
{
    QFETCH(SerialSettings, settings);
    QFETCH(int, bits);
    QFETCH(int, characterTime);
    // Milliseconds for one character. 8N1 at 1200 baud takes 9 * 1000 / 1200 = 7.5 ms, which the
    // check below rounds up to 8.
    const double expected = bits * 1000.0 / settings.baudRate;
    QVERIFY(qFuzzyCompare(RS485PortManager::byteTime(settings), expected));
    QCOMPARE(int(std::ceil(RS485PortManager::byteTime(settings))), characterTime);
}

void TestRS485PortManager::differentSerialSettings_data()
{
    QTest::addColumn<SerialSettings>("settings");
    // Each of the five line settings moves to some other value independently of the rest: 9600
    // baud becomes 4800 and anything at 4800 becomes 9600, parity 0 or 2 becomes 3 and parity 3
    // becomes 0. The delay comes back as 0 whatever it was.
    QTest::addColumn<SerialSettings>("expected");
    QTest::newRow("defaults") << SerialSettings{9600, 8, 1, 0, 0, 40} << SerialSettings{4800, 7, 2, 3, 2, 0};
    QTest::newRow("the other way") << SerialSettings{4800, 7, 2, 3, 2, 0} << SerialSettings{9600, 8, 1, 0, 0, 0};
    QTest::newRow("mixed") << SerialSettings{4800, 8, 2, 2, 1, 5} << SerialSettings{9600, 7, 1, 3, 2, 0};
}

void TestRS485PortManager::differentSerialSettings()
{
    QFETCH(SerialSettings, settings);
    QFETCH(SerialSettings, expected);
    const SerialSettings different = RS485PortManager::differentSerialSettings(settings);
    QCOMPARE(different, expected);
    // Checks the actual rule apart from the table, so a row whose expected value repeats an input
    // setting fails here. The delay is left out because it may be 0 on both sides.
    QVERIFY(different.baudRate != settings.baudRate && different.dataBits != settings.dataBits
            && different.stopBits != settings.stopBits && different.parity != settings.parity
            && different.flowControl != settings.flowControl);
}

void TestRS485PortManager::holderCounts_data()
{
    // Each step: "+" acquires, "-" releases, "?" asks; the number is the answer.
    QTest::addColumn<QStringList>("steps");
    // One answer per step. For "two holders" the counts rise to 2 and fall to 0; the third release
    // finds no holder and answers -1, and the question after it still gets 0, so a surplus release
    // does not push the count below zero.
    QTest::addColumn<QList<int>>("answers");
    QTest::newRow("two holders") << QStringList{"+", "+", "?", "-", "-", "-", "?"} << QList<int>{1, 2, 2, 1, 0, -1, 0};
    QTest::newRow("back after the last release") << QStringList{"+", "-", "+", "?", "-"} << QList<int>{1, 0, 1, 1, 0};
    QTest::newRow("releases past zero") << QStringList{"-", "-", "+", "-", "-"} << QList<int>{-1, -1, 1, 0, -1};
    QTest::newRow("three holders") << QStringList{"+", "+", "+", "-", "?", "+", "?"} << QList<int>{1, 2, 3, 2, 2, 3, 3};
}

void TestRS485PortManager::holderCounts()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, answers);
    // A fresh directory guarantees that the path below it does not exist, so the counts are tested
    // without any port opening.
    QTemporaryDir dir;
    const QString portId = dir.path() + QStringLiteral("/absent");
    RS485PortManager manager;
    QList<int> actual;
    // Gives each acquire its own baud rate: 1200, then 2400, then 3600. The counts must come out
    // the same although the holders ask for different settings.
    int settingsIndex = 0;
    for (const QString &step : steps) {
        if (step == QLatin1String("+")) {
            // Later holders' settings are ignored: the port keeps its first ones.
            actual.append(manager.acquirePort(portId, SerialSettings{1200 * ++settingsIndex, 8, 1, 0, 0, 0}));
        } else if (step == QLatin1String("-")) {
            actual.append(manager.releasePort(portId));
        } else {
            actual.append(manager.portUsers(portId));
        }
    }
    QCOMPARE(actual, answers);
}

void TestRS485PortManager::unknownPortAnswersAtOnce()
{
    RS485PortManager manager;
    // The manager has one live port, so the calls below miss because of the id and not because the
    // manager is empty.
    manager.acquirePort(QStringLiteral("/absent/known"), SerialSettings());
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(manager.portUsers(QStringLiteral("/absent/unknown")), 0);
    QCOMPARE(manager.releasePort(QStringLiteral("/absent/unknown")), -1);
    // This call may block for up to the send wait when the port is known but cannot send, so it is
    // the one the time check below is mainly about.
    QVERIFY(!manager.enqueueRequest(QStringLiteral("/absent/unknown"), QUuid::createUuid(), "x", 10, true, {}));
    QVERIFY(!manager.tryEnqueueRequest(QStringLiteral("/absent/unknown"), QUuid::createUuid(), "x", 10, true, {}));
    // Far below the send wait: nothing waited.
    QVERIFY(elapsed.elapsed() < manager.sendWaitMs());
    // The failed lookups must leave the holder of the other port alone.
    QCOMPARE(manager.portUsers(QStringLiteral("/absent/known")), 1);
}

void TestRS485PortManager::defaultsOfTheSeams()
{
    RS485PortManager manager;
    // Other tests change these two values to save time, so the values a plain manager starts with
    // are pinned here.
    QCOMPARE(manager.sendWaitMs(), 5000);
    QCOMPARE(manager.reopenGuardMs(), qint64(60000));
}

void TestRS485PortManager::reportsEachRequest()
{
    OpenPort port;
    QVERIFY(port.open(true));
    RS485PortManager &manager = port.manager;
    ManagerRecorder &recorder = port.recorder;
    PythonPeer &slave = *port.slave;
    const QString portId = port.portId;
    QCOMPARE(recorder.of(QStringLiteral("opened")).first().name, portId);

    // A second holder hears at once that the port is open, under its own port id.
    QCOMPARE(manager.acquirePort(portId + QStringLiteral("#"), SerialSettings()), 2);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("opened")), 2, Patience);
    QCOMPARE(recorder.of(QStringLiteral("opened")).last().name, portId + QStringLiteral("#"));

    const QUuid empty = QUuid::createUuid();
    const QUuid quiet = QUuid::createUuid();
    const QUuid unanswered = QUuid::createUuid();
    const QUuid answered = QUuid::createUuid();
    // Three replies for four requests, because the empty request never reaches the slave. The two
    // nulls leave 0102 and 0304 unanswered, and 3031aa answers 0506.
    slave.send({{"replies", QJsonArray{QJsonValue::Null, QJsonValue::Null,
                                       QJsonObject{{"hex", "3031aa"}, {"crc", "none"}}}}});
    // Nothing goes on the line for an empty request, and silence after it is no miss.
    QVERIFY(manager.enqueueRequest(portId, empty, QByteArray(), 300, true, SerialSettings()));
    QVERIFY(manager.enqueueRequest(portId, quiet, QByteArray::fromHex("0102"), 300, false, SerialSettings()));
    QVERIFY(manager.enqueueRequest(portId, unanswered, QByteArray::fromHex("0304"), 300, true, SerialSettings()));
    QVERIFY(manager.enqueueRequest(portId, answered, QByteArray::fromHex("0506"), 3000, true, SerialSettings()));

    // The answered request was queued last and requests are handled in order. Once its reply has
    // been recorded, the reports of the three before it are in the list too, so the recorder can
    // be read below without further waiting.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("received")), 1, Patience);
    // The slave's reports reach the test on their own, after its reply may have.
    QTRY_COMPARE_WITH_TIMEOUT(slaveRequests(slave), (QStringList{"0102", "0304", "0506"}), Patience);
    const QList<ManagerRecorder::Report> sent = recorder.of(QStringLiteral("sent"));
    // All four requests are reported as sent, the empty one included, though the slave saw only
    // three.
    QCOMPARE(sent.size(), 4);
    QCOMPARE(sent.at(0).id, empty);
    QVERIFY(sent.at(0).data.isEmpty());
    QCOMPARE(sent.at(1).id, quiet);
    QCOMPARE(sent.at(1).replyExpected, false);
    QCOMPARE(sent.at(3).data, QByteArray::fromHex("0506"));
    QCOMPARE(sent.at(3).name, portId);
    const QList<ManagerRecorder::Report> notReceived = recorder.of(QStringLiteral("notReceived"));
    // Only 0304 counts as missed: the empty request put nothing on the line, 0102 expected no
    // reply and 0506 got one. The report carries the bytes of the request, since there is no reply
    // to show.
    QCOMPARE(notReceived.size(), 1);
    QCOMPARE(notReceived.first().id, unanswered);
    QCOMPARE(notReceived.first().data, QByteArray::fromHex("0304"));
    const ManagerRecorder::Report reply = recorder.of(QStringLiteral("received")).first();
    QCOMPARE(reply.id, answered);
    QCOMPARE(reply.data, QByteArray::fromHex("3031aa"));

    // Bytes that come while the port is idle carry no request id.
    slave.send({{"write", QJsonObject{{"hex", "7788"}, {"crc", "none"}}}});
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("received")), 2, Patience);
    QVERIFY(recorder.of(QStringLiteral("received")).last().id.isNull());
    QCOMPARE(recorder.of(QStringLiteral("received")).last().data, QByteArray::fromHex("7788"));
}

void TestRS485PortManager::settingsThatCannotBeAppliedDropTheRequest()
{
    // A pseudo-terminal takes no parity: the request is lost, the run ends and the
    // port is opened again; the next request goes through.
    OpenPort port;
    QVERIFY(port.open(true));
    RS485PortManager &manager = port.manager;
    ManagerRecorder &recorder = port.recorder;
    const QString portId = port.portId;

    // The fourth number asks for even parity, which makes applying the settings fail. The caller
    // learns of it from the false result.
    QVERIFY(!manager.enqueueRequest(portId, QUuid::createUuid(), "lost", 50, true, SerialSettings{9600, 8, 1, 2, 0, 0}));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("opened")), 2, Patience);
    // The close comes before the second open, so it needs no wait of its own once that open has
    // been recorded.
    QCOMPARE(recorder.count(QStringLiteral("closed")), 1);
    QVERIFY(manager.enqueueRequest(portId, QUuid::createUuid(), "next", 50, false, SerialSettings()));
    QTRY_COMPARE_WITH_TIMEOUT(slaveRequests(*port.slave), QStringList{QByteArray("next").toHex()}, Patience);
    // "sent" follows the bytes' time on the line, so the slave may report them first.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("sent")), 1, Patience);
    // The lost request appears neither as sent nor as missed. The single "sent" above belongs to
    // "next".
    QCOMPARE(recorder.count(QStringLiteral("notReceived")), 0);
}

void TestRS485PortManager::reopensOnceAfterMissedReplies()
{
    LogCapture log;
    ScopedDebug debug;
    // Must come after the log capture and the debug switch, because the switch counts only for
    // managers made while it exists.
    OpenPort port;
    // Without a slave nobody answers, so every request that expects a reply becomes a miss.
    QVERIFY(port.open(false));
    RS485PortManager &manager = port.manager;
    ManagerRecorder &recorder = port.recorder;
    const QString portId = port.portId;
    // The number in the text is part of the check. A reopen after 30 misses would not match, and
    // since the second reopen must match too, the count has to start again from zero after the
    // first one.
    const QString reopenLine = QStringLiteral("missed 31 incoming packets, trying to reopen port");

    const auto sendUnanswered = [&](int count) {
        for (int i = 0; i < count; ++i)
            QVERIFY(manager.tryEnqueueRequest(portId, QUuid::createUuid(), "ab", 5, true, SerialSettings()));
    };
    sendUnanswered(30);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("notReceived")), 30, Patience);
    sendUnanswered(1);
    QTRY_COMPARE_WITH_TIMEOUT(countLines(log, reopenLine), 1, Patience);
    // The log line is captured at once, the queued report may come after it.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("notReceived")), 31, Patience);

    // Thirty-one more within the guard time: no second reopen.
    sendUnanswered(31);
    // 31 misses from before plus these 31. That brings the new count to the limit again, and now
    // only the guard time holds the reopen back.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("notReceived")), 62, Patience);
    // An empty request adds no miss, so the count stays at 31. The call waits for the worker to
    // take it, so the worker has moved on from the last miss by the time the log is checked.
    QVERIFY(manager.enqueueRequest(portId, QUuid::createUuid(), QByteArray(), 5, false, SerialSettings()));
    QCOMPARE(countLines(log, reopenLine), 1);

    // Once the guard time has passed the next cycle, idle as it is, reopens.
    manager.setReopenGuardMs(0);
    QTRY_COMPARE_WITH_TIMEOUT(countLines(log, reopenLine), 2, Patience);
    // The port stayed in its run throughout: a reopen is no close.
    QCOMPARE(recorder.count(QStringLiteral("closed")), 0);
    QCOMPARE(recorder.count(QStringLiteral("opened")), 1);
}

void TestRS485PortManager::vanishedPortIsNoticedWhileIdle()
{
    OpenPort port;
    QVERIFY(port.open(false));
    ManagerRecorder &recorder = port.recorder;
    const QString portId = port.portId;

    // Takes the device away while no request is queued, so the worker has to notice the loss by
    // itself.
    port.pty.stop();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("closed")), 1, Patience);
    QCOMPARE(recorder.reports.last().name, portId);
    // The port is not acquired again. The holder from open() still counts, so the worker keeps
    // looking and opens the same path once it is back.
    QVERIFY(port.pty.start());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("opened")), 2, Patience);
    QCOMPARE(recorder.count(QStringLiteral("closed")), 1);
}

void TestRS485PortManager::blockingSenderGivesUpAndWithdraws()
{
    LogCapture log;
    ScopedDebug debug;
    PtyPair pty;
    QVERIFY(pty.isReady());
    pty.stop(); // the adapter is unplugged
    RS485PortManager manager;
    // Shortens the default wait of 5000 ms, and has to be set before the blocking call below.
    manager.setSendWaitMs(1500);
    ManagerRecorder recorder(&manager);
    const QString portId = pty.devicePath();
    manager.acquirePort(portId, SerialSettings());

    const QByteArray withdrawn = QByteArray::fromHex("dead01");
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!manager.enqueueRequest(portId, QUuid::createUuid(), withdrawn, 10, true, SerialSettings()));
    // Shows that the call really waited and did not fail at once. 1400 leaves 100 ms of slack
    // below the 1500 set above.
    QVERIFY(elapsed.elapsed() >= 1400);

    QVERIFY(pty.start());
    PythonPeer slave(QStringLiteral("tests/hostdevices/rs485_slave.py"), {pty.peerPath()});
    QTRY_COMPARE_WITH_TIMEOUT(slave.count(QStringLiteral("ready")), 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(QStringLiteral("opened")), 1, Patience);
    // Sent after the port is back. If the withdrawn request were still queued it would go out
    // ahead of this one, and the slave's list would start with dead01.
    const QByteArray marker = QByteArray::fromHex("beef02");
    QVERIFY(manager.enqueueRequest(portId, QUuid::createUuid(), marker, 10, false, SerialSettings()));
    QTRY_COMPARE_WITH_TIMEOUT(slave.count(QStringLiteral("rx")), 1, Patience);
    QCOMPARE(slaveRequests(slave), QStringList{QString::fromLatin1(marker.toHex())});
    // The slave started after the pty came back and could have missed earlier bytes, so the
    // worker's own trace is searched as well. This relies on the debug switch set at the top of
    // the test.
    QCOMPARE(countLines(log, QStringLiteral("TX>> ") + QString::fromLatin1(withdrawn.toHex())), 0);
    QCOMPARE(recorder.count(QStringLiteral("sent")), 1);
}

// Sets up a QCoreApplication, which gives the queued reports an event loop without needing a
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestRS485PortManager)
#include "tst_rs485portmanager.moc"
