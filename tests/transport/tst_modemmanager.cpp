/*
 * Drives a ModemManager with real settings and profile objects and checks how it builds, replaces
 * and retires its GSM and LoRa providers, merges their queues and passes on their signals. init()
 * gives each test a fresh data home, profiles and settings, and all tests but the Android one
 * build a manager on top, mostly with the debug flag that puts a simulated modem on both sides.
 * Replacing a provider happens inside the settings call, so it is checked at once. Interval
 * updates and the release of a retired provider need the event loop, so those are awaited.
 */
#include "TestSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "core/RuntimePermissionsManager.h"
#include "transport/AndroidSMSProvider.h"
#include "transport/DebugSMSProvider.h"
#include "transport/ModemManager.h"

#include <QSignalSpy>
#include <QtTest>

class TestModemManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void debugBuildsBothSides();
    void withoutDebugNoModemWithoutPorts();
    void disabledSideIsEmpty();
    void intervalReachesRunningProvider();
    void portChangeRebuildsOnceAndReleasesOld();
    void retireTimerReleasesUnstopped();
    void retiringReportsUnansweredMessages();
    void mergedQueueSortedByState();
    void profileChangeRebuildsFromNewSettings();
    void forwardsProviderSignals();
    void androidStandBy();

private:
    // Declared in order of dependence: members are destroyed in reverse, so the settings go before
    // the profiles they refer to. m_permissions is the exception, one object shared by all tests
    // of the run.
    std::unique_ptr<TestSupport::ScopedDataHome> m_home;
    std::unique_ptr<ProfilesManager> m_profiles;
    std::unique_ptr<PIRUNSettings> m_settings;
    RuntimePermissionsManager m_permissions;
};

// The debug seams are static and outlive a test, so they are set before a provider is built and
// put back in cleanup(). PIRUNSettings takes the profiles manager by reference, which fixes the
// order of the last two lines.
void TestModemManager::init()
{
    DebugSMSProvider::setTestSeams(0.01, nullptr);
    m_home = std::make_unique<TestSupport::ScopedDataHome>();
    m_profiles = std::make_unique<ProfilesManager>(QString(), nullptr);
    m_settings = std::make_unique<PIRUNSettings>(*m_profiles);
}

// Tears down in the reverse order of init(), so the settings never outlive the profiles they were
// built on, and the data home goes last.
void TestModemManager::cleanup()
{
    m_settings.reset();
    m_profiles.reset();
    m_home.reset();
    DebugSMSProvider::setTestSeams(1.0, nullptr);
}

void TestModemManager::debugBuildsBothSides()
{
    ModemManager manager(&m_permissions, m_settings.get(), true);
    QVERIFY(manager.gsmModemAvailable());
    QVERIFY(manager.loraModemAvailable());
    QCOMPARE(manager.gsmModemName(), QStringLiteral("Debug Modem"));
    QCOMPARE(manager.loraModemName(), QStringLiteral("Debug Modem"));
    // The name appears twice: the list has one entry per active side and does not merge equal
    // names.
    QCOMPARE(manager.getModemNames(), (QStringList{"Debug Modem", "Debug Modem"}));
    QVERIFY(manager.anyModemAvailable());
    QVERIFY(manager.getGsmProvider() != manager.getLoraProvider());
    // With untouched settings the sides start from different values, although both run the
    // simulated modem.
    QCOMPARE(manager.getGsmProvider()->responseTimeoutMs(), 120000);
    QCOMPARE(manager.getGsmProvider()->sendInterval(), 8000);
    QCOMPARE(manager.getLoraProvider()->responseTimeoutMs(), 300000);
    QCOMPARE(manager.getLoraProvider()->sendInterval(), 1000);
    QVERIFY(manager.getAvailableAndroidSIMCards().isEmpty());
}

// With both sides empty, the queue and name getters must still answer, with an empty result. The
// name check accepts a null or an empty string, since Qt compares them as equal.
void TestModemManager::withoutDebugNoModemWithoutPorts()
{
    ModemManager manager(&m_permissions, m_settings.get(), false);
    QVERIFY(!manager.anyModemAvailable());
    QVERIFY(manager.getQueue().empty());
    QCOMPARE(manager.gsmModemName(), QString());
    manager.getAvailableComPorts(); // lists what the system has; must not fail without ports
}

void TestModemManager::disabledSideIsEmpty()
{
    ModemManager manager(&m_permissions, m_settings.get(), true);
    QSignalSpy available(&manager, &ModemManager::availableChanged);
    m_settings->setGsmEnabled(false);
    // No event loop runs between the setter and this check, so the signal has to be emitted within
    // the setter call.
    QCOMPARE(available.count(), 1);
    QVERIFY(!manager.getGsmProvider());
    QVERIFY(!manager.gsmModemAvailable());
    QCOMPARE(manager.gsmModemName(), QString());
    // A disabled side is left out of the list instead of adding an empty name.
    QCOMPARE(manager.getModemNames(), QStringList{"Debug Modem"});

    m_settings->setGsmEnabled(true);
    QVERIFY(manager.getGsmProvider());
    QVERIFY(manager.getGsmProvider()->queue().empty());
}

// Timing and SIM settings must be applied to the running providers in place. The shared pointers
// taken first allow the identity check at the end.
void TestModemManager::intervalReachesRunningProvider()
{
    ModemManager manager(&m_permissions, m_settings.get(), true);
    const auto gsm = manager.getGsmProvider();
    const auto lora = manager.getLoraProvider();
    QSignalSpy available(&manager, &ModemManager::availableChanged);
    m_settings->setSmsSendIntervalMSec(2500);
    m_settings->setSmsResponseTimeoutSeconds(30);
    // The simulated cabinet counts as GSM on both sides, so both follow the GSM settings.
    QTRY_COMPARE_WITH_TIMEOUT(gsm->sendInterval(), 2500, 10000);
    // The wait above has already run the event loop, so these values are compared directly. The
    // timeout is set in seconds and read in milliseconds: 30 becomes 30000.
    QCOMPARE(lora->sendInterval(), 2500);
    QCOMPARE(gsm->responseTimeoutMs(), 30000);
    m_settings->setAndroidSIMIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(gsm->simCardIndex(), 1, 10000);
    // This change must have no effect, so there is nothing to wait for. Delivering the posted
    // events by hand keeps the check from passing merely because the update was still pending.
    m_settings->setLoraSendIntervalMSec(700);
    QCoreApplication::sendPostedEvents(); // settings reach providers through queued connections
    QCOMPARE(lora->sendInterval(), 2500);
    QCOMPARE(manager.getGsmProvider(), gsm);
    QCOMPARE(manager.getLoraProvider(), lora);
    QCOMPARE(available.count(), 0);
}

void TestModemManager::portChangeRebuildsOnceAndReleasesOld()
{
    ModemManager manager(&m_permissions, m_settings.get(), true);
    // Weak, so that the test itself does not keep the old provider alive and expired() can become
    // true.
    std::weak_ptr<AbstractSMSProvider> old = manager.getGsmProvider();
    const auto lora = manager.getLoraProvider();
    QSignalSpy available(&manager, &ModemManager::availableChanged);
    m_settings->setGsmPort("/dev/ttyUSB0");
    QCOMPARE(available.count(), 1);
    QVERIFY(manager.getGsmProvider());
    QVERIFY(manager.getGsmProvider() != old.lock());
    QCOMPARE(manager.getLoraProvider(), lora);
    QCOMPARE(manager.retiredCount(), 1);
    // The stopped confirmation releases it on the next pass of the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(old.expired(), 10000);
    QCOMPARE(manager.retiredCount(), 0);

    // Every write of the radio configuration renews the LoRa side.
    std::weak_ptr<AbstractSMSProvider> oldLora = lora;
    // Writes back the value just read, so the renewal depends on the write and not on a
    // difference. The strong pointer lora keeps the old object alive, so the new one cannot
    // reappear at the same address.
    m_settings->setLoraConfig(m_settings->loraConfig());
    QVERIFY(manager.getLoraProvider() != lora);
}

void TestModemManager::retireTimerReleasesUnstopped()
{
    ModemManager manager(&m_permissions, m_settings.get(), true);
    // Set before the provider is retired, to keep the wait for the timer short.
    manager.setRetireInterval(20);
    std::weak_ptr<AbstractSMSProvider> old = manager.getGsmProvider();
    // Held elsewhere and never confirming: only the timer lets go of it.
    QObject::disconnect(old.lock().get(), &AbstractSMSProvider::stopped, &manager, nullptr);
    m_settings->setGsmSmsMethod(PIRUNSettings::AtMethodText);
    // The count stays at 1 here because the manager no longer hears the stopped signal of the old
    // provider.
    QCOMPARE(manager.retiredCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(manager.retiredCount(), 0, 10000);
    QVERIFY(old.expired());
}

void TestModemManager::retiringReportsUnansweredMessages()
{
    // Set before the manager is built, so the first message goes out and the second is still
    // queued when the side is disabled.
    m_settings->setSmsSendIntervalMSec(100000);
    ModemManager manager(&m_permissions, m_settings.get(), true);
    const auto gsm = manager.getGsmProvider();
    gsm->send("+7100000", "", "SETTIME 1");
    gsm->send("+7100003", "", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(gsm->queue().front().state, int(AbstractSMSProvider::StateSent), 10000);

    QSignalSpy errors(&manager, &ModemManager::error);
    // Both the sent and the queued message must be reported, in queue order and before the setter
    // returns. The first signal argument is the number, the second a text that contains the
    // command.
    m_settings->setGsmEnabled(false);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.at(0).at(0).toByteArray(), QByteArray("+7100000"));
    QVERIFY(errors.at(0).at(1).toString().contains("SETTIME 1"));
    QCOMPARE(errors.at(1).at(0).toByteArray(), QByteArray("+7100003"));
}

void TestModemManager::mergedQueueSortedByState()
{
    // Long intervals: the GSM side hands over one message and keeps the other queued.
    m_settings->setSmsSendIntervalMSec(100000);
    m_settings->setLoraSendIntervalMSec(100000); // a finished message stays until the next tick
    ModemManager manager(&m_permissions, m_settings.get(), true);
    const auto gsm = manager.getGsmProvider();
    const auto lora = manager.getLoraProvider();
    gsm->send("+7100000", "", "SETTIME 1");
    gsm->send("+7100000", "", "SETTIME 2");
    lora->send("+7200000", "", "MANUAL");
    QTRY_COMPARE_WITH_TIMEOUT(lora->queue().front().state, int(AbstractSMSProvider::StateReceivedReply), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(gsm->queue().front().state, int(AbstractSMSProvider::StateSent), 10000);

    const AbstractSMSProvider::Queue merged = manager.getQueue();
    QCOMPARE(int(merged.size()), 3);
    // The LoRa message was handed in last but comes first, because the merge orders by state and
    // not by side or time. The reply leads, then the sent SETTIME 1, then the queued SETTIME 2.
    QCOMPARE(merged.at(0).state, int(AbstractSMSProvider::StateReceivedReply));
    QCOMPARE(merged.at(1).data, QByteArray("SETTIME 1"));
    QCOMPARE(merged.at(2).data, QByteArray("SETTIME 2"));
    QCOMPARE(merged.at(2).state, int(AbstractSMSProvider::StateQueued));
}

void TestModemManager::profileChangeRebuildsFromNewSettings()
{
    QVERIFY(m_profiles->addProfile("north"));
    m_profiles->setCurrentProfile("north");
    // These writes land in the profile that is current, so "north" gets LoRa off and 4321 ms while
    // "default" keeps its own values. The LoRa check after switching back relies on that.
    m_settings->setLoraEnabled(false);
    m_settings->setSmsSendIntervalMSec(4321);
    m_profiles->setCurrentProfile("default");

    ModemManager manager(&m_permissions, m_settings.get(), true);
    QVERIFY(manager.getLoraProvider());
    std::weak_ptr<AbstractSMSProvider> gsm = manager.getGsmProvider();
    std::weak_ptr<AbstractSMSProvider> lora = manager.getLoraProvider();
    QSignalSpy available(&manager, &ModemManager::availableChanged);

    m_profiles->setCurrentProfile("north");
    QCOMPARE(available.count(), 6); // three renewals on each side
    QVERIFY(!manager.getLoraProvider());
    QVERIFY(manager.getGsmProvider());
    // Read without running the event loop: the new provider must be built with the interval of the
    // new profile, not receive it later. Providers from the intermediate renewals are retired too,
    // hence the final wait for a count of 0.
    QCOMPARE(manager.getGsmProvider()->sendInterval(), 4321);
    QTRY_VERIFY_WITH_TIMEOUT(gsm.expired() && lora.expired(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(manager.retiredCount(), 0, 10000);
}

void TestModemManager::forwardsProviderSignals()
{
    m_settings->setSmsResponseTimeoutSeconds(0);
    ModemManager manager(&m_permissions, m_settings.get(), true);
    QSignalSpy info(&manager, &ModemManager::info);
    QSignalSpy timeouts(&manager, &ModemManager::timeout);
    QSignalSpy queue(&manager, &ModemManager::queueChanged);
    const auto gsm = manager.getGsmProvider();
    // Set on the provider directly, bypassing the settings, so the send and the expiry follow
    // quickly instead of at the default 8000 ms.
    gsm->setSendInterval(5);
    gsm->send("+7100000", "", "XMANUAL"); // no reply: expires at once
    QTRY_VERIFY_WITH_TIMEOUT(timeouts.count() >= 1, 10000);
    QCOMPARE(timeouts.at(0).at(0).toByteArray(), QByteArray("+7100000"));
    QCOMPARE(timeouts.at(0).at(1).toString(), QStringLiteral("XMANUAL"));
    // A message has to be sent before it can time out, so the info signal is checked without
    // another wait.
    QVERIFY(info.count() >= 1);
    QCOMPARE(info.at(0).at(1).toString(), QStringLiteral("Отправлено DEBUG SMS: XMANUAL"));
    QTRY_VERIFY_WITH_TIMEOUT(queue.count() >= 1, 10000);
}

void TestModemManager::androidStandBy()
{
    {
        // The inner scope ends the life of this provider, so that instance() can be checked for
        // null afterwards. The last argument is the SIM card index, as withSim shows below.
        AndroidSMSProvider android(&m_permissions, 5, 1000, -1);
        QCOMPARE(AndroidSMSProvider::instance(), &android);
        QVERIFY(!android.isAvailable());
        QCOMPARE(android.name(), QStringLiteral("Android"));
        QCOMPARE(android.modemType(), 0);
        QVERIFY(android.getAvailableSIMCards().isEmpty());
        android.send("+7100000", "", "GETSTATUS");
        QTest::qWait(30);
        // While the provider is unavailable the message is neither sent nor dropped, but stays
        // queued.
        QCOMPARE(int(android.queue().size()), 1);
        QCOMPARE(android.queue().front().state, int(AbstractSMSProvider::StateQueued));
        QSignalSpy stopped(&android, &AbstractSMSProvider::stopped);
        // stop() confirms within the call, even with a message pending, and leaves the queue
        // untouched.
        android.stop();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(int(android.queue().size()), 1);
        m_permissions.getSmsPermission(); // granted at once on the desktop; nothing follows
        QTest::qWait(5);
    }
    QCOMPARE(AndroidSMSProvider::instance(), nullptr);

    AndroidSMSProvider withSim(&m_permissions, 5, 1000, 2);
    QCOMPARE(withSim.simCardIndex(), 2);
}

// A QCoreApplication is enough here: it provides the event loop that timers and queued connections
// need. The moc include below is required because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestModemManager)
#include "tst_modemmanager.moc"
