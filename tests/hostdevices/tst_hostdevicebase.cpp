/*
 * Tests how a device built on HostDeviceBase stores its configuration, hands it to queued packets,
 * sleeps and wakes, and emits signals. A small subclass stands in for hardware: send() ends in its
 * enqueuePacket() and setConfig() in its applyConfig(), and both record what they were given. The
 * tests then read those records back as copies. Some tests run the device from worker threads, so
 * the recorder guards its lists with a mutex of its own.
 */
#include "hostdevices/HostDeviceBase.h"
#include "hostdevices/MRFRadioConfig.h"
#include "hostdevices/RadioMetaTypes.h"
#include "hostdevices/RadioType.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Records the configuration each packet was queued with and each applyConfig.
class RecordingDevice : public HostDeviceBase<MRFRadioConfig>
{
public:
    QString name() const override { return QStringLiteral("Recording"); }
    bool isAttached() const override { return true; }
    bool enqueuePacket(const PacketData &packet, const MRFRadioConfig &config) override
    {
        QMutexLocker locker(&m_mutex);
        m_packets.append(packet);
        m_queuedWith.append(config);
        // The packet is recorded even when this returns false, so a test can see both the refusal
        // and the configuration that came with it.
        return packet.hasData();
    }
    bool tryEnqueuePacket(const PacketData &, const MRFRadioConfig &) override { return false; }
    void applyConfig() override
    {
        // Reads the configuration back: the config lock must be free by now.
        const MRFRadioConfig applied = config();
        QMutexLocker locker(&m_mutex);
        m_applied.append(applied);
    }

    QList<MRFRadioConfig> queuedWith() const
    {
        QMutexLocker locker(&m_mutex);
        // The copy is made before the locker releases the mutex, so a caller can walk the list
        // while other threads keep appending.
        return m_queuedWith;
    }
    QList<MRFRadioConfig> applied() const
    {
        QMutexLocker locker(&m_mutex);
        return m_applied;
    }

private:
    // Mutable because the const getters lock it too. It guards the three lists below, which
    // sendRacingSetConfig fills from two threads.
    mutable QMutex m_mutex;
    QList<PacketData> m_packets;
    QList<MRFRadioConfig> m_queuedWith;
    QList<MRFRadioConfig> m_applied;
};

// Each field set here repeats one digit pattern or has its own value, so a copy mixing this with
// configB equals neither. Promiscuous mode and duty cycle keep their defaults.
MRFRadioConfig configA()
{
    MRFRadioConfig config;
    config.mac = QByteArray(8, '\xAA');
    config.pan = 0xAAAA;
    config.address = 0xAAAA;
    config.channel = 12;
    return config;
}

// Differs from configA in every field.
MRFRadioConfig configB()
{
    MRFRadioConfig config;
    config.mac = QByteArray(8, '\xBB');
    config.pan = 0xBBBB;
    config.address = 0xBBBB;
    config.channel = 25;
    config.promiscuous = true;
    config.dutyCycle = RadioDutyCycle::Duty10;
    return config;
}

} // namespace

class TestHostDeviceBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void metaTypesRegistered();
    void sendUsesPresentConfig();
    void setConfigAlwaysApplies();
    void sendRacingSetConfig();
    void waitForWakeTimesOut();
    void wakeAllEndsWait();
    void signalsCrossThreads();
};

void TestHostDeviceBase::initTestCase()
{
    // Qt Test runs initTestCase before the other slots, so the names are registered by the time
    // metaTypesRegistered looks them up.
    Radio::registerMetaTypes();
}

void TestHostDeviceBase::metaTypesRegistered()
{
    // fromName gives an invalid type for an unregistered name, so these comparisons fail if a
    // registration is missing or spelled differently.
    QCOMPARE(QMetaType::fromName("AbstractHostDevice*"), QMetaType::fromType<AbstractHostDevice *>());
    QCOMPARE(QMetaType::fromName("const AbstractHostDevice*"), QMetaType::fromType<const AbstractHostDevice *>());
    QCOMPARE(QMetaType::fromName("PacketData"), QMetaType::fromType<PacketData>());
    QCOMPARE(QMetaType::fromName("Radio::RadioType"), QMetaType::fromType<Radio::RadioType>());

    // The seven signals, in their order, with their parameter names.
    const QMetaObject &meta = AbstractHostDevice::staticMetaObject;
    QStringList signatures;
    // Starting at methodOffset leaves out the signals inherited from QObject, such as destroyed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            signatures << QString::fromLatin1(method.methodSignature() + ' ' + method.parameterNames().join(','));
    }
    QCOMPARE(signatures, QStringList({
                             QStringLiteral("deviceDetached(AbstractHostDevice*) device"),
                             QStringLiteral("deviceAttached(AbstractHostDevice*) device"),
                             QStringLiteral("configChanged(AbstractHostDevice*) device"),
                             QStringLiteral("deviceError(const AbstractHostDevice*) device"),
                             QStringLiteral("packetReceived(PacketData,int) packet,rssidBm"),
                             QStringLiteral("packetSent(PacketData) packet"),
                             QStringLiteral("packetTimedOut(PacketData) packet"),
                         }));
}

void TestHostDeviceBase::sendUsesPresentConfig()
{
    RecordingDevice device;
    QVERIFY(device.id().isNull());
    const QUuid id = QUuid::createUuid();
    device.setId(id);
    QCOMPARE(device.id(), id);

    // A device never configured queues with the default value.
    QVERIFY(device.send(PacketData(id, QByteArray("a"))));
    device.setConfig(configB());
    // A packet without data makes enqueuePacket return false, and send() must pass that on. It is
    // still recorded, hence two entries below.
    QVERIFY(!device.send(PacketData()));
    const QList<MRFRadioConfig> queued = device.queuedWith();
    QCOMPARE(queued.size(), 2);
    QVERIFY(queued.at(0) == MRFRadioConfig());
    QVERIFY(queued.at(1) == configB());
    QVERIFY(device.config() == configB());
}

void TestHostDeviceBase::setConfigAlwaysApplies()
{
    RecordingDevice device;
    QSignalSpy changed(&device, &AbstractHostDevice::configChanged);
    device.setConfig(configA());
    // The same value again: it must reach applyConfig a second time, not be dropped as unchanged.
    device.setConfig(configA());
    device.setConfig(configB());
    const QList<MRFRadioConfig> applied = device.applied();
    QCOMPARE(applied.size(), 3);
    QVERIFY(applied.at(0) == configA());
    QVERIFY(applied.at(1) == configA());
    QVERIFY(applied.at(2) == configB());
    // setConfig itself does not emit configChanged. The spy lives in this thread, so an emission
    // would already have been counted.
    QCOMPARE(changed.count(), 0);
}

void TestHostDeviceBase::sendRacingSetConfig()
{
    RecordingDevice device;
    // Set before the threads start: a send that ran before the first setConfig would otherwise
    // queue the default value, which matches neither A nor B and would count as mixed.
    device.setConfig(configA());
    constexpr int rounds = 20000;
    std::unique_ptr<QThread> setter(QThread::create([&device] {
        for (int i = 0; i < rounds; ++i)
            device.setConfig(i % 2 ? configA() : configB());
    }));
    std::unique_ptr<QThread> sender(QThread::create([&device] {
        for (int i = 0; i < rounds; ++i)
            device.send(PacketData(QUuid(), QByteArray(1, 'p')));
    }));
    setter->start();
    sender->start();
    QVERIFY(setter->wait(120000));
    QVERIFY(sender->wait(120000));

    const QList<MRFRadioConfig> queued = device.queuedWith();
    QCOMPARE(queued.size(), rounds);
    int mixed = 0;
    // A configuration copied while setConfig was half way through writing would hold fields of
    // both, for example pan 0xAAAA with channel 25.
    for (const MRFRadioConfig &config : queued)
        mixed += !(config == configA() || config == configB());
    QCOMPARE(mixed, 0);
}

void TestHostDeviceBase::waitForWakeTimesOut()
{
    RecordingDevice device;
    // A wake while nobody waits is lost.
    device.wakeAll();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!device.waitForWake(200));
    // The bound lies a little under the requested 200 ms to allow for timer granularity.
    QVERIFY2(timer.elapsed() >= 190, qPrintable(QString::number(timer.elapsed())));
}

void TestHostDeviceBase::wakeAllEndsWait()
{
    RecordingDevice device;
    // -1 means still waiting, 0 timed out and 1 woken. It is atomic because the worker writes it
    // while this thread polls.
    std::atomic<int> result{-1};
    // The 120 s wait is longer than the 30 s of polling below, so a wait that ends during the
    // polling was not ended by its own timeout.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = device.waitForWake(120000) ? 1 : 0; }));
    worker->start();
    // The waiter may not be asleep yet, and an early wake is lost: wake until it returns.
    QTRY_VERIFY_WITH_TIMEOUT((device.wakeAll(), result.load() != -1), 30000);
    QCOMPARE(result.load(), 1);
    QVERIFY(worker->wait(10000));
}

void TestHostDeviceBase::signalsCrossThreads()
{
    RecordingDevice device;
    const PacketData sent(QUuid::createUuid(), QByteArray("\x01\x02", 2), false);
    QList<PacketData> received;
    QList<int> strengths;
    QList<QThread *> threads;
    // With this as context, the connection type is chosen at each emission. An emission from the
    // worker is therefore queued, and the lambda runs in the test thread, so the lists need no
    // lock.
    connect(&device, &AbstractHostDevice::packetReceived, this, [&](const PacketData &packet, int rssidBm) {
        received.append(packet);
        strengths.append(rssidBm);
        threads.append(QThread::currentThread());
    });
    std::unique_ptr<QThread> worker(QThread::create([&] { emit device.packetReceived(sent, -87); }));
    worker->start();
    // Waiting on the thread processes no events, so the queued call is still pending here. The
    // QTRY macro below runs the event loop that delivers it.
    QVERIFY(worker->wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    QCOMPARE(received.at(0).id, sent.id);
    QCOMPARE(received.at(0).data, sent.data);
    QCOMPARE(received.at(0).replyExpected, false);
    QCOMPARE(strengths.at(0), -87);
    QCOMPARE(threads.at(0), QThread::currentThread());
}

// The core application created here is enough for queued signals, and no display is needed.
QTEST_GUILESS_MAIN(TestHostDeviceBase)
#include "tst_hostdevicebase.moc"
