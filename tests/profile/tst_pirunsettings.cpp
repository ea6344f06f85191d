/*
 * Exercises PIRUNSettings on real files: defaults, saving, loading with conversions and range
 * checks, profile switches, and files that cannot be written, parsed or read. Each test sets up a
 * ScopedDataHome, then a ProfilesManager, which gives the path of the settings file, then
 * PIRUNSettings, which loads in its constructor; a file to be loaded at the start must therefore
 * be written before that. Expected warnings are announced with QTest::ignoreMessage before the
 * call that emits them, and the test fails if they never come. Failure tests compare the settings'
 * own signals with what OperatorNotices posts.
 */
#include "TestSupport.h"

#include "core/OperatorNotices.h"
#include "core/WholeFileWriter.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "storage/PIRUNDatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

class TestPIRUNSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutFile();
    void writeSavesEveryKey();
    void equalWriteChangesNothing();
    void loraConfigWrite();
    void loadConversions();
    void outOfRangeValuesFallBack_data();
    void outOfRangeValuesFallBack();
    void warningForEachOutOfRangeKey();
    void legacyStartupKey();
    void profileSwitchReloadsInOrder();
    void failedWriteKeepsValueAndWarns();
    void refusedWriteKeepsFileAndTellsOnce_data();
    void refusedWriteKeepsFileAndTellsOnce();
    void damagedFileIsKeptBeforeOverwrite_data();
    void damagedFileIsKeptBeforeOverwrite();
    void everyDamageIsKept();
    void unreadableFileIsNeverSavedOver_data();
    void unreadableFileIsNeverSavedOver();

private:
    static QByteArray contentOf(const QString &path);
    static void writeFile(const QString &path, const QByteArray &content);
    static QJsonObject readFile(const QString &path);
    static QStringList notifySignals();
    void recordSignals(PIRUNSettings &settings, QStringList &log);
};

// Replaces the whole content, as opening with WriteOnly truncates. The profile's folder is made
// first, because it may not exist before anything has been saved.
void TestPIRUNSettings::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An unopenable file gives a marker text instead of an empty array, so it cannot pass for a file
// that is there but empty.
QByteArray TestPIRUNSettings::contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A missing file, broken JSON and JSON that is not an object all give an empty object.
QJsonObject TestPIRUNSettings::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The notify signals in the order a profile switch must emit them; profileSwitchReloadsInOrder
// compares its log with this list entry by entry. A new setting needs its signal at the right
// place here and a line in recordSignals.
QStringList TestPIRUNSettings::notifySignals()
{
    return {"showModemStatusChanged", "showExtendedButtonsChanged", "showSmsCounterChanged",
            "smsCounterIntervalChanged", "useSmsCounterLimitChanged", "smsCounterLimitChanged",
            "refreshConfigChanged", "refreshStatusChanged", "refreshIntervalMinutesChanged",
            "refreshStatusOnStartupChanged", "refreshStatisticsOnStartupChanged", "refreshStatisticsChanged",
            "colorErrorChanged", "colorOkChanged", "colorWaitingChanged", "colorNotRespondingChanged",
            "colorNeedsUpdateChanged", "statusUpdateExpirationMinutesChanged", "checkScheduleExecutionChanged",
            "stationsViewModeChanged", "smsSendIntervalMSecChanged", "loraEnabledChanged", "loraPortChanged",
            "loraSendIntervalMSecChanged", "loraConfigChanged", "gsmEnabledChanged", "gsmPortChanged",
            "gsmSmsMethodChanged", "darkThemeChanged", "maxTimeSkewMinutesChanged",
            "smsResponseTimeoutSecondsChanged", "androidSIMIndexChanged"};
}

// Appends the name of every notify signal to log as it is emitted.
void TestPIRUNSettings::recordSignals(PIRUNSettings &settings, QStringList &log)
{
// A macro, because each connection needs the name twice: as a member pointer and, through #name,
// as the text that notifySignals lists. The lambdas hold log by reference, so it must outlive
// settings; the caller declares it first.
#define DRAVIN_RECORD(name) connect(&settings, &PIRUNSettings::name, this, [&log] { log << QStringLiteral(#name); })
    DRAVIN_RECORD(showModemStatusChanged);
    DRAVIN_RECORD(showExtendedButtonsChanged);
    DRAVIN_RECORD(showSmsCounterChanged);
    DRAVIN_RECORD(smsCounterIntervalChanged);
    DRAVIN_RECORD(useSmsCounterLimitChanged);
    DRAVIN_RECORD(smsCounterLimitChanged);
    DRAVIN_RECORD(refreshConfigChanged);
    DRAVIN_RECORD(refreshStatusChanged);
    DRAVIN_RECORD(refreshIntervalMinutesChanged);
    DRAVIN_RECORD(refreshStatusOnStartupChanged);
    DRAVIN_RECORD(refreshStatisticsOnStartupChanged);
    DRAVIN_RECORD(refreshStatisticsChanged);
    DRAVIN_RECORD(colorErrorChanged);
    DRAVIN_RECORD(colorOkChanged);
    DRAVIN_RECORD(colorWaitingChanged);
    DRAVIN_RECORD(colorNotRespondingChanged);
    DRAVIN_RECORD(colorNeedsUpdateChanged);
    DRAVIN_RECORD(statusUpdateExpirationMinutesChanged);
    DRAVIN_RECORD(checkScheduleExecutionChanged);
    DRAVIN_RECORD(stationsViewModeChanged);
    DRAVIN_RECORD(smsSendIntervalMSecChanged);
    DRAVIN_RECORD(loraEnabledChanged);
    DRAVIN_RECORD(loraPortChanged);
    DRAVIN_RECORD(loraSendIntervalMSecChanged);
    DRAVIN_RECORD(loraConfigChanged);
    DRAVIN_RECORD(gsmEnabledChanged);
    DRAVIN_RECORD(gsmPortChanged);
    DRAVIN_RECORD(gsmSmsMethodChanged);
    DRAVIN_RECORD(darkThemeChanged);
    DRAVIN_RECORD(maxTimeSkewMinutesChanged);
    DRAVIN_RECORD(smsResponseTimeoutSecondsChanged);
    DRAVIN_RECORD(androidSIMIndexChanged);
#undef DRAVIN_RECORD
}

void TestPIRUNSettings::defaultsWithoutFile()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    PIRUNSettings settings(profiles);
    QVERIFY(settings.showModemStatus());
    QVERIFY(settings.showExtendedButtons());
    QVERIFY(!settings.showSmsCounter());
    // Month is stored as the number 1, as writeSavesEveryKey shows.
    QCOMPARE(settings.smsCounterInterval(), int(PIRUNSettings::Month));
    QCOMPARE(settings.smsCounterLimit(), 100);
    QCOMPARE(settings.refreshIntervalMinutes(), 1440);
    // The defaults appear there in hex as well: 244, 67, 54 is #f44336.
    QCOMPARE(settings.colorError(), QColor(244, 67, 54));
    QCOMPARE(settings.colorOk(), QColor(220, 237, 200));
    QCOMPARE(settings.colorWaiting(), QColor(187, 222, 251));
    QCOMPARE(settings.colorNotResponding(), QColor(244, 67, 54));
    QCOMPARE(settings.colorNeedsUpdate(), QColor(255, 245, 157));
    QCOMPARE(settings.statusUpdateExpirationMinutes(), 60);
    QCOMPARE(settings.stationsViewMode(), QStringLiteral("list"));
    QCOMPARE(settings.smsSendIntervalMSec(), 8000);
    QVERIFY(settings.loraEnabled());
    QCOMPARE(settings.loraSendIntervalMSec(), 1000);
    QVERIFY(settings.gsmEnabled());
    QCOMPARE(settings.gsmSmsMethod(), PIRUNSettings::AtMethodAuto);
    QCOMPARE(settings.maxTimeSkewMinutes(), 10);
    QCOMPARE(settings.smsResponseTimeoutSeconds(), 120);
    QCOMPARE(settings.androidSIMIndex(), -1);
    const LoRaRadioConfig lora = settings.loraRadioConfig();
    QCOMPARE(lora.frequency, 434000000u);
    QCOMPARE(lora.power, 20u);
    QCOMPARE(lora.bandwidth, 6u);
    QCOMPARE(lora.spreadingFactor, 12u);
    QCOMPARE(lora.codingRate, 4u);
    QCOMPARE(lora.preambleLength, 8u);
    // The map offered has ten entries, while only five radio values go to the file.
    QCOMPARE(settings.loraConfig().toMap().size(), 10);
    // Loading the defaults must not write a file; only a change does.
    QVERIFY(!QFile::exists(profiles.settingsFilePath()));
}

// A single change writes the whole file, untouched defaults included, so the last of these writes
// leaves every key in place.
void TestPIRUNSettings::writeSavesEveryKey()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    PIRUNSettings settings(profiles);
    QSignalSpy interval(&settings, &PIRUNSettings::smsSendIntervalMSecChanged);
    settings.setSmsSendIntervalMSec(5000);
    QCOMPARE(interval.count(), 1);
    // The signal carries the new value as its first argument.
    QCOMPARE(interval.at(0).at(0).toInt(), 5000);
    // This one holds for the session only: the getter returns true below, yet the file gets false.
    settings.setRefreshConfig(true);
    // The alpha of 100 is lost on saving, since the file stores #010203 without it.
    settings.setColorOk(QColor(1, 2, 3, 100));
    settings.setGsmSmsMethod(PIRUNSettings::AtMethodPDU);
    settings.setLoraPort("/dev/ttyUSB1");
    QVERIFY(settings.refreshConfig());

    const QJsonObject file = readFile(profiles.settingsFilePath());
    // The objects are compared whole, so a key too many fails as much as a missing one. The
    // preamble length is left out of lora_config, and AtMethodPDU is stored as 2.
    const QJsonObject expected{
        {"show_modem_status", true}, {"show_extended_buttons", true}, {"show_sms_counter", false},
        {"sms_counter_interval", 1}, {"use_sms_counter_limit", false}, {"sms_counter_limit", 100},
        {"refresh_config", false}, {"refresh_status", false}, {"refresh_statistics", false},
        {"refresh_status_on_startup", false}, {"refresh_statistics_on_startup", false},
        {"refresh_interval_minutes", 1440}, {"color_error", "#f44336"}, {"color_ok", "#010203"},
        {"color_waiting", "#bbdefb"}, {"color_not_responding", "#f44336"}, {"color_needs_update", "#fff59d"},
        {"status_update_expiration_minutes", 60}, {"check_schedule_execution", false},
        {"stations_view_mode", "list"}, {"sms_send_interval_msec", 5000}, {"lora_enabled", true},
        {"lora_port", "/dev/ttyUSB1"}, {"lora_send_interval_msec", 1000},
        {"lora_config", QJsonObject{{"bandwidth", 6}, {"coding_rate", 4}, {"frequency", 434000000}, {"power", 20},
                                    {"spreading_factor", 12}}},
        {"gsm_enabled", true}, {"gsm_port", ""}, {"gsm_modem_send_method", 2}, {"dark_theme", false},
        {"max_time_skew_minutes", 10}, {"sms_response_timeout_seconds", 120}, {"android_sim_index", -1}};
    QCOMPARE(file, expected);

    // A reload turns the saved values back, opaque colour and refreshConfig false included.
    PIRUNSettings again(profiles);
    QCOMPARE(again.smsSendIntervalMSec(), 5000);
    QCOMPARE(again.colorOk(), QColor(1, 2, 3));
    QCOMPARE(again.gsmSmsMethod(), PIRUNSettings::AtMethodPDU);
    QVERIFY(!again.refreshConfig());
}

// Setting a value that is already held must neither notify nor save.
void TestPIRUNSettings::equalWriteChangesNothing()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    PIRUNSettings settings(profiles);
    settings.setDarkTheme(true);
    QFile file(profiles.settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // With the file gone, any save shows itself by creating it again.
    QVERIFY(QFile::remove(profiles.settingsFilePath()));

    QSignalSpy dark(&settings, &PIRUNSettings::darkThemeChanged);
    QSignalSpy color(&settings, &PIRUNSettings::colorErrorChanged);
    QSignalSpy port(&settings, &PIRUNSettings::gsmPortChanged);
    settings.setDarkTheme(true);
    // Equality is by value: this is the default QColor(244, 67, 54) made from text, and the null
    // string below equals the empty default port.
    settings.setColorError(QColor("#f44336"));
    settings.setGsmPort(QString());
    QCOMPARE(dark.count() + color.count() + port.count(), 0);
    QVERIFY(!QFile::exists(profiles.settingsFilePath()));

    // Two real changes bring back the first state, and the file must come out byte for byte the
    // same. The QFile was closed before the removal, so opening it again finds the new file under
    // the same name.
    settings.setDarkTheme(false);
    settings.setDarkTheme(true);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestPIRUNSettings::loraConfigWrite()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    PIRUNSettings settings(profiles);
    QSignalSpy changed(&settings, &PIRUNSettings::loraConfigChanged);

    // An unchanged value still notifies and saves.
    settings.setLoraConfig(settings.loraConfig());
    QCOMPARE(changed.count(), 1);
    QVERIFY(QFile::exists(profiles.settingsFilePath()));

    // The map uses names such as spreadingFactor where the file has spreading_factor. Its preamble
    // length of 12 is ignored: the radio configuration stays at 8 and nothing is stored for it.
    settings.setLoraConfig(QVariantMap{{"frequency", 868000000}, {"power", 14}, {"bandwidth", 7},
                                       {"spreadingFactor", 9}, {"codingRate", 1}, {"preambleLength", 12}});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(settings.loraRadioConfig().preambleLength, 8u);
    QCOMPARE(settings.loraRadioConfig().spreadingFactor, 9u);
    const QJsonObject lora = readFile(profiles.settingsFilePath()).value("lora_config").toObject();
    QCOMPARE(lora, (QJsonObject{{"bandwidth", 7}, {"coding_rate", 1}, {"frequency", 868000000}, {"power", 14},
                                {"spreading_factor", 9}}));
}

void TestPIRUNSettings::loadConversions()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    // Each entry is odd in its own way: text for a number, text that is no colour, a flag that is
    // not restored, a key nobody knows, and a preamble length in two spellings.
    writeFile(profiles.settingsFilePath(),
              R"({"sms_counter_limit": "many", "color_ok": "no colour", "refresh_config": true,
                  "stations_view_mode": "table", "unknown_key": 5,
                  "lora_config": {"frequency": 868000000, "preambleLength": 20, "preamble_length": 20}})");
    PIRUNSettings settings(profiles);
    // Text in this key becomes 0, not the default 100; it differs from the range-checked keys,
    // which fall back to their defaults.
    QCOMPARE(settings.smsCounterLimit(), 0);
    // An unknown colour text likewise gives an invalid colour instead of the default one.
    QVERIFY(!settings.colorOk().isValid());
    // A stored true is not taken over, in line with the false that is saved for it.
    QVERIFY(!settings.refreshConfig());
    QCOMPARE(settings.stationsViewMode(), QStringLiteral("table"));
    QCOMPARE(settings.loraRadioConfig().frequency, 868000000u);
    // Radio values missing from lora_config keep their defaults, here 20, although the frequency
    // beside them is read.
    QCOMPARE(settings.loraRadioConfig().power, 20u);
    // Neither spelling of the preamble length is read from the file.
    QCOMPARE(settings.loraRadioConfig().preambleLength, 8u);

    // A save writes the known keys only, so the first change drops the unknown one.
    settings.setShowSmsCounter(true);
    QVERIFY(!readFile(profiles.settingsFilePath()).contains("unknown_key"));

    // Not an object: every default.
    writeFile(profiles.settingsFilePath(), "[1, 2]");
    // Loads the file again into the same object, with no real switch of profile.
    settings.changeProfile();
    QCOMPARE(settings.smsCounterLimit(), 100);
    QCOMPARE(settings.stationsViewMode(), QStringLiteral("list"));
}

void TestPIRUNSettings::outOfRangeValuesFallBack_data()
{
    // Each row breaks one key. The second column is the name the warning must give, with a dot for
    // a value inside lora_config.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");
    QTest::newRow("spreading factor 80") << QByteArray(R"({"lora_config": {"spreading_factor": 80}})")
                                         << "lora_config.spreading_factor";
    QTest::newRow("response time-out 99999999") << QByteArray(R"({"sms_response_timeout_seconds": 99999999})")
                                                << "sms_response_timeout_seconds";
    // Far beyond what an int can hold, so the number has to be checked before it is converted.
    QTest::newRow("response time-out 1e300") << QByteArray(R"({"sms_response_timeout_seconds": 1e300})")
                                             << "sms_response_timeout_seconds";
    // Text counts as out of range here, whereas in sms_counter_limit it is read as 0.
    QTest::newRow("response time-out text") << QByteArray(R"({"sms_response_timeout_seconds": "long"})")
                                            << "sms_response_timeout_seconds";
    QTest::newRow("negative send interval") << QByteArray(R"({"sms_send_interval_msec": -5})")
                                            << "sms_send_interval_msec";
    // 1099511627776 is 2^40. Its low 32 bits are all zero, so cutting it down to an int would give
    // 0, a value that looks harmless.
    QTest::newRow("LoRa interval 2^40") << QByteArray(R"({"lora_send_interval_msec": 1099511627776})")
                                        << "lora_send_interval_msec";
    QTest::newRow("counter interval 7") << QByteArray(R"({"sms_counter_interval": 7})") << "sms_counter_interval";
    QTest::newRow("send method -1") << QByteArray(R"({"gsm_modem_send_method": -1})") << "gsm_modem_send_method";
    // 4294967296 is 2^32, which would also turn into 0 if cut to 32 bits.
    QTest::newRow("refresh minutes") << QByteArray(R"({"refresh_interval_minutes": 4294967296})")
                                     << "refresh_interval_minutes";
    QTest::newRow("skew minutes") << QByteArray(R"({"max_time_skew_minutes": -1})") << "max_time_skew_minutes";
    QTest::newRow("power 300") << QByteArray(R"({"lora_config": {"power": 300}})") << "lora_config.power";
    // Turned into an unsigned number, -1 would become a huge one, so the sign must be seen before
    // that.
    QTest::newRow("bandwidth -1") << QByteArray(R"({"lora_config": {"bandwidth": -1}})") << "lora_config.bandwidth";
    QTest::newRow("coding rate 5") << QByteArray(R"({"lora_config": {"coding_rate": 5}})")
                                   << "lora_config.coding_rate";
    QTest::newRow("frequency 0") << QByteArray(R"({"lora_config": {"frequency": 0}})") << "lora_config.frequency";
    // 434000000 and 868000000 are both accepted and this value lies between them, so one lower and
    // one upper limit would not be enough.
    QTest::newRow("frequency between bands") << QByteArray(R"({"lora_config": {"frequency": 700000000}})")
                                             << "lora_config.frequency";
}

// A hostile or damaged file (an imported profile's, say) never gives a value the program
// would overflow on: the key falls back to its default, with a warning naming it.
void TestPIRUNSettings::outOfRangeValuesFallBack()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    writeFile(profiles.settingsFilePath(), json);
    // Set before the constructor, which loads the file and warns. The key is escaped because the
    // dot in a name such as lora_config.power would otherwise match any character.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Settings: \"%1\" = .* is out of range; using ")
                                                .arg(QRegularExpression::escape(key))));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); // that warning alone
    PIRUNSettings settings(profiles);

    // Every value is the default one, as without a file.
    QCOMPARE(settings.smsResponseTimeoutSeconds(), 120);
    // The same checks serve every row: the broken key must show its default, and the keys missing
    // from the file must show theirs.
    QCOMPARE(settings.smsSendIntervalMSec(), 8000);
    QCOMPARE(settings.loraSendIntervalMSec(), 1000);
    QCOMPARE(settings.smsCounterInterval(), int(PIRUNSettings::Month));
    QCOMPARE(settings.gsmSmsMethod(), PIRUNSettings::AtMethodAuto);
    QCOMPARE(settings.refreshIntervalMinutes(), 1440);
    QCOMPARE(settings.maxTimeSkewMinutes(), 10);
    const LoRaRadioConfig radio = settings.loraRadioConfig();
    QCOMPARE(radio.frequency, 434000000u);
    QCOMPARE(radio.power, 20u);
    QCOMPARE(radio.bandwidth, 6u);
    QCOMPARE(radio.spreadingFactor, 12u);
    QCOMPARE(radio.codingRate, 4u);
    // The values left after the fallback must also work together in the time-on-air calculation.
    QVERIFY(radio.timeOnAir(255) > 0);
}

void TestPIRUNSettings::warningForEachOutOfRangeKey()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    // Two bad values and two good ones in one file. The fallback is per key: spreading_factor
    // becomes 12 while power, in the same lora_config, stays 14.
    writeFile(profiles.settingsFilePath(),
              R"({"lora_config": {"spreading_factor": 80, "power": 14}, "sms_response_timeout_seconds": 99999999,
                  "sms_send_interval_msec": 2000})");
    // Plain strings must match the whole message, so the rejected value and the one used instead
    // are both checked.
    QTest::ignoreMessage(QtWarningMsg, "Settings: \"lora_config.spreading_factor\" = 80 is out of range; using 12 instead");
    QTest::ignoreMessage(QtWarningMsg,
                         "Settings: \"sms_response_timeout_seconds\" = 99999999 is out of range; using 120 instead");
    PIRUNSettings settings(profiles);
    QCOMPARE(settings.loraRadioConfig().spreadingFactor, 12u);
    QCOMPARE(settings.smsResponseTimeoutSeconds(), 120);
    // The values in range are kept.
    QCOMPARE(settings.loraRadioConfig().power, 14u);
    QCOMPARE(settings.smsSendIntervalMSec(), 2000);
}

void TestPIRUNSettings::legacyStartupKey()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    // The old key refresh_on_startup covered both startup refreshes. With it true, each new
    // setting here follows its own refresh key: status is true and so is its startup setting,
    // statistics is false and so is that one.
    writeFile(profiles.settingsFilePath(),
              R"({"refresh_on_startup": true, "refresh_status": true, "refresh_statistics": false})");
    PIRUNSettings settings(profiles);
    QVERIFY(settings.refreshStatusOnStartup());
    QVERIFY(!settings.refreshStatisticsOnStartup());
    // Any change rewrites the file, which then holds the new key and no longer the old one.
    settings.setRefreshIntervalMinutes(30);
    const QJsonObject file = readFile(profiles.settingsFilePath());
    QCOMPARE(file.value("refresh_status_on_startup").toBool(), true);
    QVERIFY(!file.contains("refresh_on_startup"));
}

void TestPIRUNSettings::profileSwitchReloadsInOrder()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    QStringList log;
    // Built first, as the application manager builds it: it reopens before the settings reload.
    ProfileDatabase database(profiles);
    // Both objects write to one log, so the order between the database and the settings can be
    // compared.
    connect(&database, &PIRUNDatabase::dbOpened, this, [&log] { log << "dbOpened"; });
    PIRUNSettings settings(profiles);
    // Saved in the default profile before recording starts, to be found again after switching
    // back.
    settings.setSmsSendIntervalMSec(3000);
    QVERIFY(profiles.addProfile("north"));

    recordSignals(settings, log);
    profiles.setCurrentProfile("north");
    // The whole log is compared: the database opens first, then every notify signal comes exactly
    // once and in the listed order. Whatever reacts to a settings signal therefore finds the new
    // profile's database open.
    QCOMPARE(log, QStringList{"dbOpened"} + notifySignals());
    // The new profile does not take over the 3000 set in the default one.
    QCOMPARE(settings.smsSendIntervalMSec(), 8000);

    // Equal settings in both profiles: every signal all the same.
    log.clear();
    profiles.setCurrentProfile("default");
    QCOMPARE(log, QStringList{"dbOpened"} + notifySignals());
    // Read back from the default profile's own file, which the visit to the other profile left
    // alone.
    QCOMPARE(settings.smsSendIntervalMSec(), 3000);

    // Writes go to the current profile's file.
    profiles.setCurrentProfile("north");
    settings.setDarkTheme(true);
    QVERIFY(readFile(profiles.settingsFilePath()).value("dark_theme").toBool());
    QCOMPARE(QFileInfo(profiles.settingsFilePath()).dir().dirName(), QStringLiteral("north"));
}

void TestPIRUNSettings::failedWriteKeepsValueAndWarns()
{
    TestSupport::ScopedDataHome home;
    // Saving does not create a missing profile folder, so this write has to fail.
    ProfilesManager profiles("ghost", nullptr); // its folder does not exist
    PIRUNSettings settings(profiles);
    // The message says that the settings could not be saved to the file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Не удалось сохранить настройки в файл"));
    settings.setSmsCounterLimit(7);
    // The new value stays in force even though it was not stored.
    QCOMPARE(settings.smsCounterLimit(), 7);
    QVERIFY(!QFile::exists(profiles.settingsFilePath()));
}

void TestPIRUNSettings::refusedWriteKeepsFileAndTellsOnce_data()
{
    // The outcome must be the same whichever step of the write fails, up to the final commit.
    QTest::addColumn<WholeFileWriter::Stage>("stage");
    QTest::newRow("open") << WholeFileWriter::Stage::Open;
    QTest::newRow("write") << WholeFileWriter::Stage::Write;
    QTest::newRow("commit") << WholeFileWriter::Stage::Commit;
}

// A full disk: the file keeps its last good content, the value holds for the session, and the
// operator hears of it once per run of failures, not at every change.
void TestPIRUNSettings::refusedWriteKeepsFileAndTellsOnce()
{
    QFETCH(WholeFileWriter::Stage, stage);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    PIRUNSettings settings(profiles);
    // A good save first, so that there is content to lose and to compare with.
    settings.setSmsCounterLimit(5);
    QFile file(profiles.settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    // The file may be read and written by its owner alone.
    QCOMPARE(TestSupport::accessMode(file.fileName()), 0600);

    QSignalSpy failed(&settings, &PIRUNSettings::saveFailed);
    OperatorNotices &notices = OperatorNotices::instance();
    // The notices are one instance shared by the whole process, so every attach() needs its
    // detach() before the test ends.
    notices.attach();
    QSignalSpy told(&notices, &OperatorNotices::posted);
    // Stays in force for all writes until it is set to None, so both changes below are refused.
    WholeFileWriter::failForTesting(stage);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Не удалось сохранить настройки в файл «.*settings.json»"));
    settings.setSmsCounterLimit(6);
    settings.setGsmPort(QStringLiteral("COM3"));
    WholeFileWriter::failForTesting(WholeFileWriter::Stage::None);
    QCOMPARE(settings.smsCounterLimit(), 6);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Two refused saves have not touched a byte of the last good content.
    QCOMPARE(file.readAll(), good);
    file.close();
    // Two refused changes, but one signal and one notice: only the first failure of a run is told.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(told.size(), 1);
    // The operator reads the same text that the signal carries.
    QCOMPARE(told.at(0).at(0), failed.at(0).at(0));
    // No temporary file is left beside it.
    QCOMPARE(profiles.currentProfileDir().entryList({"settings.json?*"}, QDir::Files | QDir::Hidden), QStringList());

    // Once the disk takes it again, the next change stores everything held; a new failure is told again.
    settings.setShowSmsCounter(true);
    // This port was set while writing failed; the later save stores it although that save was
    // caused by another setting.
    QCOMPARE(readFile(profiles.settingsFilePath()).value("gsm_port").toString(), QString("COM3"));
    QCOMPARE(readFile(profiles.settingsFilePath()).value("sms_counter_limit").toInt(), 6);
    // The successful save in between ended the first run, so this failure counts as new and brings
    // the total to two.
    WholeFileWriter::failForTesting(stage);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Не удалось сохранить настройки"));
    settings.setShowSmsCounter(false);
    WholeFileWriter::failForTesting(WholeFileWriter::Stage::None);
    notices.detach();
    QCOMPARE(failed.size(), 2);
}

void TestPIRUNSettings::damagedFileIsKeptBeforeOverwrite_data()
{
    QTest::addColumn<QByteArray>("content");
    // Breaks off in the middle of a key, as a write cut short would leave it.
    QTest::newRow("cut off") << QByteArray("{\n    \"sms_counter_limit\": 7,\n    \"gsm_po");
    // Valid JSON, but an array; without an object at the top it counts as damaged too.
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    // A file of zero bytes is also damaged and gets its copy, empty as it is.
    QTest::newRow("empty") << QByteArray();
}

void TestPIRUNSettings::damagedFileIsKeptBeforeOverwrite()
{
    QFETCH(QByteArray, content);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    const QString path = profiles.settingsFilePath();
    writeFile(path, content);
    // The message says that the settings file is damaged, that defaults are used, and under which
    // name its copy was saved.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Файл настроек «.*settings.json» повреждён, используются значения по "
                                            "умолчанию. Его копия сохранена как «.*settings.json.damaged»$"));
    PIRUNSettings settings(profiles);
    // Nothing is rescued from a damaged file: the cut-off one has a readable limit of 7, yet the
    // default 100 is used.
    QCOMPARE(settings.smsCounterLimit(), 100);
    // The copy exists right after loading, before any change could overwrite the original.
    QFile kept(path + ".damaged");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
    kept.close();

    // The change replaces the damaged file with a sound one, and the copy must keep the damaged
    // bytes.
    settings.setSmsCounterLimit(8);
    QCOMPARE(readFile(path).value("sms_counter_limit").toInt(), 8);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
}

// A file damaged again after its copy was kept: the later copy goes beside the earlier one.
void TestPIRUNSettings::everyDamageIsKept()
{
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    const QString path = profiles.settingsFilePath();
    const QList<QByteArray> damages{"{\"sms_counter_limit\": 7", "[1]", "{\"gsm_port\": "};
    // The first copy has no number; later ones count from 1.
    const QStringList copies{path + ".damaged", path + ".damaged-1", path + ".damaged-2"};
    writeFile(path, damages.at(0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Его копия сохранена как «.*settings.json.damaged»$"));
    PIRUNSettings settings(profiles);
    // In the first round the limit 101 is saved as a sound file, then [1] is written over it and
    // loaded, which gives the copy ending in -1. The second round ends in -2.
    for (int damage = 1; damage < damages.size(); ++damage) {
        settings.setSmsCounterLimit(100 + damage); // a sound file in between
        QCOMPARE(readFile(path).value("sms_counter_limit").toInt(), 100 + damage);
        writeFile(path, damages.at(damage));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Его копия сохранена как «.*settings.json.damaged-" + QString::number(damage) + "»$"));
        settings.changeProfile();
    }
    // The same damage found again (the program started anew before any change) is kept once.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Его копия сохранена как «.*settings.json.damaged-2»$"));
    // The file still holds the third damage, which equals the copy ending in -2. That copy is
    // named again in the warning and no -3 appears.
    settings.changeProfile();
    for (int damage = 0; damage < damages.size(); ++damage)
        QCOMPARE(contentOf(copies.at(damage)), damages.at(damage));
    QVERIFY(!QFile::exists(path + ".damaged-3"));
    // A copy is as private as the settings file itself.
    QCOMPARE(TestSupport::accessMode(copies.last()), 0600);
}

void TestPIRUNSettings::unreadableFileIsNeverSavedOver_data()
{
    QTest::addColumn<bool>("folder");
    // Two ways for a file to be there and yet unreadable; only the first can be undone within the
    // test.
    QTest::newRow("no right to read it") << false;
    QTest::newRow("a folder in its place") << true;
}

// A settings file that is there but cannot be read: the program runs on the defaults, tells the
// operator, and stores no change over the file; once it can be read again, it is kept beside
// itself before the next change is stored.
void TestPIRUNSettings::unreadableFileIsNeverSavedOver()
{
    QFETCH(bool, folder);
    TestSupport::ScopedDataHome home;
    ProfilesManager profiles(QString(), nullptr);
    const QString path = profiles.settingsFilePath();
    const QByteArray stored("{\n    \"gsm_port\": \"COM7\",\n    \"sms_counter_limit\": 7\n}\n");
    // Optional, because only the row with a real file makes it; the folder row leaves it empty and
    // must not use it.
    std::optional<TestSupport::ScopedUnreadable> unreadable;
    if (folder) {
        // Creates a folder named settings.json, which cannot be opened as a file.
        QVERIFY(QDir().mkpath(path));
    } else {
        writeFile(path, stored);
        unreadable.emplace(path);
        // Some accounts can read a file whatever its permissions say. Without this check the
        // stored values would load and the later checks would fail for a misleading reason.
        QVERIFY2(unreadable->holds(), "the file can still be read");
    }

    OperatorNotices &notices = OperatorNotices::instance();
    // Attached before the settings are built, since the read failure is told from their
    // constructor.
    notices.attach();
    QSignalSpy told(&notices, &OperatorNotices::posted);
    // The message gives the reason, says that defaults are used, and promises not to overwrite the
    // file until it can be read.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Файл настроек «.*settings.json» не удалось прочитать: .+\\. Используются "
                                            "значения по умолчанию; файл не будет перезаписан, пока его не удастся "
                                            "прочитать$"));
    PIRUNSettings settings(profiles);
    // The default, not the 7 in the stored file.
    QCOMPARE(settings.smsCounterLimit(), 100);
    QCOMPARE(told.size(), 1);
    // readError() keeps the text that was posted, so it can still be shown later.
    QCOMPARE(settings.readError(), told.at(0).at(0).toString());

    QSignalSpy failed(&settings, &PIRUNSettings::saveFailed);
    // The refusal to save names the same cause: the file cannot be read, so it is not overwritten.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Не удалось сохранить настройки в файл «.*settings.json»: файл не читается "
                                            "\\(.+\\) и не будет перезаписан, пока его не удастся прочитать"));
    settings.setSmsCounterLimit(8);
    settings.setGsmPort(QStringLiteral("COM3"));
    QCOMPARE(settings.smsCounterLimit(), 8);
    // Two changes are refused and told once. With the read failure from the start, that makes two
    // notices in all.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(told.size(), 2);
    QVERIFY(!settings.readError().isEmpty());
    // A folder stays unreadable, so this row ends here; it has to detach the notices itself before
    // returning.
    if (folder) {
        notices.detach();
        QVERIFY(QFileInfo(path).isDir());
        return;
    }
    // Reading works again from here, but nothing happens until the next change: the file is
    // untouched and has no copy yet.
    unreadable->end();
    QCOMPARE(contentOf(path), stored);
    QVERIFY(!QFile::exists(path + ".damaged"));

    QSignalSpy readErrorChanged(&settings, &PIRUNSettings::readErrorChanged);
    // The message says that the file that could not be read was saved under the .damaged name
    // before being overwritten.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^Файл настроек «.*settings.json», который не удалось прочитать, перед "
                                            "перезаписью сохранён как «.*settings.json.damaged»$"));
    // This save finds the file readable, copies it aside first and only then writes.
    settings.setShowSmsCounter(true);
    notices.detach();
    QCOMPARE(contentOf(path + ".damaged"), stored);
    // The new file holds the session's values, COM3 and 8. The old COM7 and 7 are not merged in;
    // they survive in the copy only.
    QCOMPARE(readFile(path).value("gsm_port").toString(), QStringLiteral("COM3"));
    QCOMPARE(readFile(path).value("sms_counter_limit").toInt(), 8);
    // The successful save clears the read error and signals that once.
    QCOMPARE(settings.readError(), QString());
    QCOMPARE(readErrorChanged.size(), 1);
}

// No GUI application is needed: QColor is a plain value type and works without one.
QTEST_GUILESS_MAIN(TestPIRUNSettings)
#include "tst_pirunsettings.moc"
