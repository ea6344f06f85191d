/*
 * Checks two host devices that do not transmit: DebugHostDevice, which logs its configuration and
 * can pretend to be attached, and GPIOHostDevice, which stores a configuration and otherwise
 * refuses. The tests call them through their shared base where they behave alike. Two helpers
 * watch from outside: MessageCapture replaces Qt's message handler for as long as it lives, and
 * SignalCounter adds up the signals of one device. State seen inside a signal handler is compared
 * as well, so the order of emitting and changing state is part of what is tested.
 */
#include "hostdevices/DebugHostDevice.h"
#include "hostdevices/GPIOHostDevice.h"
#include "hostdevices/RadioMetaTypes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

struct LoggedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// A Qt message handler is a plain function and cannot carry an object, so the active capture is
// reached through this pointer. There is one pointer, hence one capture at a time.
QList<LoggedMessage> *capturedMessages = nullptr;

// Uses the pointer without a check, which holds because it is installed only while a
// MessageCapture lives.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedMessages->append({type, QString::fromLatin1(context.category), text});
}

// Collects every log message for its lifetime.
class MessageCapture
{
public:
    MessageCapture()
    {
        // The list is set before the handler is installed, and the destructor goes the other way
        // round, so a message does not meet a null pointer. Messages are not passed on to the
        // previous handler while captured.
        capturedMessages = &messages;
        m_previous = qInstallMessageHandler(captureMessage);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        capturedMessages = nullptr;
    }
    QList<LoggedMessage> messages;

private:
    QtMessageHandler m_previous;
};

// Counts every signal a device emits.
class SignalCounter : public QObject
{
public:
    explicit SignalCounter(AbstractHostDevice *device)
    {
        // One lambda without parameters serves all seven signals, since Qt lets a receiver take
        // fewer arguments than the signal sends. Passing this as the context ends the connections
        // with the counter.
        const auto count = [this] { ++emitted; };
        connect(device, &AbstractHostDevice::deviceDetached, this, count);
        connect(device, &AbstractHostDevice::deviceAttached, this, count);
        connect(device, &AbstractHostDevice::configChanged, this, count);
        connect(device, &AbstractHostDevice::deviceError, this, count);
        connect(device, &AbstractHostDevice::packetReceived, this, count);
        connect(device, &AbstractHostDevice::packetSent, this, count);
        connect(device, &AbstractHostDevice::packetTimedOut, this, count);
    }
    int emitted = 0;
};

} // namespace

class TestStubHostDevices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void neverTransmit_data();
    void neverTransmit();
    void debugLogsConfig();
    void simulatedAttachState();
    void gpioStub();
};

void TestStubHostDevices::initTestCase()
{
    Radio::registerMetaTypes();
}

void TestStubHostDevices::neverTransmit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("debug") << "debug" << "Debug device";
    QTest::newRow("gpio") << "gpio" << "GPIO stub";
}

// Runs the same checks on both devices. The debug device is owned by the unique_ptr and the GPIO
// device by its parent; the counter is declared after both owners and so is destroyed before them.
void TestStubHostDevices::neverTransmit()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QObject parent;
    std::unique_ptr<DebugHostDevice> debug;
    HostDeviceBase<MRFRadioConfig> *device = nullptr;
    if (kind == QLatin1String("debug")) {
        debug = std::make_unique<DebugHostDevice>();
        device = debug.get();
    } else {
        device = new GPIOHostDevice(&parent);
    }
    SignalCounter counter(device);
    QCOMPARE(device->name(), name);
    QVERIFY(!device->isAttached());
    QVERIFY(device->config() == MRFRadioConfig());
    // Neither declares a meta-object of its own.
    QCOMPARE(device->metaObject(), &AbstractHostDevice::staticMetaObject);

    const PacketData packet(QUuid::createUuid(), QByteArray("ping"));
    QVERIFY(!device->send(packet));
    QVERIFY(!device->enqueuePacket(packet, MRFRadioConfig()));
    QVERIFY(!device->tryEnqueuePacket(packet, MRFRadioConfig()));
    if (debug) {
        // Being attached does not make the device send. The count of 1 also covers the three
        // refused calls before it, which must not have emitted anything.
        debug->simulateAttach();
        QVERIFY(!device->send(packet));
        QCOMPARE(counter.emitted, 1); // the attach alone
    } else {
        // Lets queued signals arrive first; otherwise a count of 0 could merely mean too early.
        QCoreApplication::processEvents();
        QCOMPARE(counter.emitted, 0);
    }
}

void TestStubHostDevices::debugLogsConfig()
{
    DebugHostDevice device;
    MRFRadioConfig config;
    config.mac = QByteArray::fromHex("0102030405060708");
    config.pan = 0x1234;
    config.channel = 20;
    config.promiscuous = true;
    config.dutyCycle = RadioDutyCycle::Duty33;

    // Installed after the configuration is built, so that the messages counted come from
    // setConfig.
    MessageCapture capture;
    device.setConfig(config);
    QCOMPARE(capture.messages.size(), 1);
    // A reference into the list, to be used only before the next setConfig, whose message may make
    // the list move its elements.
    const LoggedMessage &message = capture.messages.first();
    QCOMPARE(message.type, QtDebugMsg);
    QCOMPARE(message.category, QStringLiteral("debug_host_device"));
    const QString prefix = QStringLiteral("Changing current DEBUG config: ");
    QVERIFY2(message.text.startsWith(prefix), qPrintable(message.text));
    const QString json = message.text.mid(prefix.size());
    QVERIFY2(json.count(QLatin1Char('\n')) > 6, "the configuration is written indented, a key a line");
    // Printing a QString through qDebug normally escapes its quotes; the text must come out
    // unescaped, or it would not parse as JSON below.
    QVERIFY(!json.contains(QLatin1String("\\\"")));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object(), QJsonObject::fromVariantMap(config.toVariant().toMap()));

    // Setting an equal configuration is logged again; it is not skipped as unchanged.
    device.setConfig(config);
    QCOMPARE(capture.messages.size(), 2);
}

void TestStubHostDevices::simulatedAttachState()
{
    DebugHostDevice device;
    QList<std::pair<QString, bool>> seen;
    // A direct connection runs the lambda inside the emit, so isAttached() gives the state at that
    // very moment. A failed QCOMPARE leaves just the lambda, but the entry is then missing and the
    // final comparison fails too.
    connect(
        &device, &AbstractHostDevice::deviceAttached, this,
        [&](AbstractHostDevice *sender) {
            QCOMPARE(sender, &device);
            seen.append({QStringLiteral("attached"), device.isAttached()});
        },
        Qt::DirectConnection);
    connect(
        &device, &AbstractHostDevice::deviceDetached, this,
        [&](AbstractHostDevice *sender) {
            QCOMPARE(sender, &device);
            seen.append({QStringLiteral("detached"), device.isAttached()});
        },
        Qt::DirectConnection);

    // The attach is announced before the state changes, the detach after it.
    QVERIFY(device.simulateAttach());
    QVERIFY(device.isAttached());
    // Repeating an attach or a detach is neither refused nor swallowed: it signals again. The
    // second attach is therefore seen with the state already true.
    QVERIFY(device.simulateAttach());
    device.simulateDetach();
    QVERIFY(!device.isAttached());
    device.simulateDetach();
    const QList<std::pair<QString, bool>> expected{{QStringLiteral("attached"), false},
                                                   {QStringLiteral("attached"), true},
                                                   {QStringLiteral("detached"), false},
                                                   {QStringLiteral("detached"), false}};
    QCOMPARE(seen, expected);
}

void TestStubHostDevices::gpioStub()
{
    QObject parent;
    auto *device = new GPIOHostDevice(&parent);
    QCOMPARE(device->parent(), &parent);
    // Support is a static answer, false here, yet the device can still be created and configured.
    QVERIFY(!GPIOHostDevice::isSupported());

    MessageCapture capture;
    device->setConfig(MRFRadioConfig::empty());
    QVERIFY(device->config() == MRFRadioConfig::empty());
    // Unlike the debug device, storing a configuration logs nothing, and it does not attach the
    // device either.
    QVERIFY(capture.messages.isEmpty());
    QVERIFY(!device->isAttached());
}

QTEST_GUILESS_MAIN(TestStubHostDevices)
#include "tst_stubhostdevices.moc"
