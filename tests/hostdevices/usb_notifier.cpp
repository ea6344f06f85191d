#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/UsbNotifier.h"

#include "FakeHidApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <thread>

using FakeHidApi::Call;

namespace {

constexpr int kWait = 15000;
// A fifth of the program's half second between listings.
constexpr int kPollIntervalMs = 100;
constexpr char kExitChildVariable[] = "DRAVIN_TEST_NOTIFIER_EXIT_CHILD";
// The child's slow listing outlasts its notifier's shortened wait at exit several times over.
constexpr int kSlowEnumerationMs = 1000;
constexpr int kChildStopWaitMs = 200;

struct Announcement
{
    QString kind;
    ushort vendorId;
    ushort productId;
    qint64 realMs;

    bool operator==(const Announcement &other) const
    {
        return kind == other.kind && vendorId == other.vendorId && productId == other.productId;
    }
};

// Records the notifier's signals in the test thread.
class Announcements : public QObject
{
public:
    Announcements()
    {
        m_clock.start();
        UsbNotifier *notifier = UsbNotifier::instance();
        connect(notifier, &UsbNotifier::usbDeviceAttached, this,
                [this](ushort vendorId, ushort productId) { add(QStringLiteral("attached"), vendorId, productId); });
        connect(notifier, &UsbNotifier::usbDeviceDetached, this,
                [this](ushort vendorId, ushort productId) { add(QStringLiteral("detached"), vendorId, productId); });
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

    QList<Announcement> list;

private:
    void add(const QString &kind, ushort vendorId, ushort productId)
    {
        list.append({kind, vendorId, productId, m_clock.elapsed()});
    }
    QElapsedTimer m_clock;
};

Announcement attached(ushort vendorId = 0x1234, ushort productId = 0x0001)
{
    return {QStringLiteral("attached"), vendorId, productId, 0};
}

Announcement detached(ushort vendorId = 0x1234, ushort productId = 0x0001)
{
    return {QStringLiteral("detached"), vendorId, productId, 0};
}

// Waits until the poll loop has listed the devices `polls` more times.
bool waitForPolls(int polls)
{
    const int target = FakeHidApi::count(Call::Enumerate) + polls;
    return QTest::qWaitFor([target] { return FakeHidApi::count(Call::Enumerate) >= target; }, kWait);
}

// Run in a child process: the process ends while the poll thread is stuck in a slow
// enumeration, so the notifier's destructor has to wait past its time limit.
int runExitChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeHidApi::reset();
    FakeHidApi::setPresent(true);
    FakeHidApi::setEnumerateDelay(kSlowEnumerationMs);
    UsbNotifier::setStopWaitMs(kChildStopWaitMs);
    UsbNotifier::start();
    while (FakeHidApi::count(Call::Init) == 0)
        QThread::msleep(10);
    QThread::msleep(100);
    return 0;
}

} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
template <>
char *toString(const Announcement &announcement)
{
    return qstrdup(qPrintable(QStringLiteral("%1 %2:%3")
                                  .arg(announcement.kind)
                                  .arg(announcement.vendorId, 4, 16, QLatin1Char('0'))
                                  .arg(announcement.productId, 4, 16, QLatin1Char('0'))));
}
} // namespace QTest
QT_END_NAMESPACE

// The notifier is a process-wide singleton: this executable is its only user.
class TestUsbNotifier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pollingFollowsPresence();
    void hotplugHandlers_data();
    void hotplugHandlers();
    void exitWaitsForASlowPoll();
};

void TestUsbNotifier::initTestCase()
{
    Radio::registerMetaTypes();
    FakeHidApi::reset();
    UsbNotifier::setPollIntervalMs(kPollIntervalMs);
}

void TestUsbNotifier::pollingFollowsPresence()
{
    Announcements announcements;
    FakeHidApi::setPresent(true);
    QTest::qWait(3 * kPollIntervalMs);
    QVERIFY2(announcements.list.isEmpty(), "nothing polls before start");
    QCOMPARE(FakeHidApi::count(Call::Enumerate), 0);

    // Plugged in before start: one announcement after the first sleep.
    const qint64 started = announcements.elapsed();
    UsbNotifier::start();
    QTRY_COMPARE_WITH_TIMEOUT(announcements.list.size(), 1, kWait);
    QCOMPARE(announcements.list.first(), attached());
    const qint64 delay = announcements.list.first().realMs - started;
    QVERIFY2(delay >= kPollIntervalMs * 9 / 10 && delay < 5000, qPrintable(QString::number(delay)));

    // Later starts, from any thread, start nothing.
    std::thread([] { UsbNotifier::start(); }).join();
    UsbNotifier::start();

    // While it stays in, nothing more.
    QVERIFY(waitForPolls(3));
    QCOMPARE(announcements.list.size(), 1);
    QCOMPARE(FakeHidApi::count(Call::Init), 1);

    FakeHidApi::setPresent(false);
    QTRY_COMPARE_WITH_TIMEOUT(announcements.list.size(), 2, kWait);
    QCOMPARE(announcements.list.last(), detached());
    QVERIFY(waitForPolls(2));
    QCOMPARE(announcements.list.size(), 2);

    FakeHidApi::setPresent(true);
    QTRY_COMPARE_WITH_TIMEOUT(announcements.list.size(), 3, kWait);
    QCOMPARE(announcements.list.last(), attached());

    // Out and in again between two polls: no poll saw it gone.
    QVERIFY(waitForPolls(1));
    FakeHidApi::setPresent(false);
    FakeHidApi::setPresent(true);
    QVERIFY(waitForPolls(2));
    QCOMPARE(announcements.list.size(), 3);

    // Every list the poll loop got back was released once.
    QVERIFY(FakeHidApi::listsReturned() >= 6);
    QTRY_COMPARE_WITH_TIMEOUT(FakeHidApi::listsFreed(), FakeHidApi::listsReturned(), kWait);
    QCOMPARE(FakeHidApi::badFrees(), 0);
    QCOMPARE(FakeHidApi::count(Call::Init), 1);
}

void TestUsbNotifier::hotplugHandlers_data()
{
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<int>("result");
    QTest::newRow("arrived") << true << 0;
    QTest::newRow("left") << false << 0;
    QTest::newRow("arrived, descriptor unreadable") << true << int(LIBUSB_ERROR_IO);
    QTest::newRow("left, descriptor unreadable") << false << int(LIBUSB_ERROR_NO_DEVICE);
}

void TestUsbNotifier::hotplugHandlers()
{
    QFETCH(bool, arrived);
    QFETCH(int, result);
    Announcements announcements;
    // Another device than the polled dongle, so that the poll loop cannot be the source.
    FakeHidApi::setDescriptor(0x0BDA, 0x8179, result);
    libusb_device *device = reinterpret_cast<libusb_device *>(&announcements);
    const auto event = arrived ? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED : LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
    const int returned = arrived ? UsbNotifier::onHotplugArrived(nullptr, device, event, nullptr)
                                 : UsbNotifier::onHotplugLeft(nullptr, device, event, nullptr);
    QCOMPARE(returned, 0);
    QList<Announcement> expected;
    if (result == 0)
        expected.append(arrived ? attached(0x0BDA, 0x8179) : detached(0x0BDA, 0x8179));
    QCOMPARE(announcements.list, expected);
}

void TestUsbNotifier::exitWaitsForASlowPoll()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kExitChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(errors.contains(QLatin1String("USB notifier: the poll thread did not stop in time, still waiting")),
             qPrintable(errors));
    QVERIFY2(!errors.contains(QLatin1String("Destroyed while thread")), qPrintable(errors));
    QVERIFY(timer.elapsed() >= kSlowEnumerationMs - 200);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kExitChildVariable))
        return runExitChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestUsbNotifier test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "usb_notifier.moc"
