/*
 * Turns the profile's settings file into typed values and back. A load takes the path from the
 * profiles manager, reads the JSON object through DamagedFile, replaces every value with the
 * file's or a default, and only then announces them all. A setter goes the other way: it stores
 * the value, emits its signal and writes the whole file again. Numbers from the file pass range
 * checks, so a bad one becomes its default with a logged warning. The path, the values and the
 * flag for a failure already told belong together and are renewed by each load.
 */
#include "PIRUNSettings.h"

#include "core/OperatorNotices.h"
#include "profile/ProfilesManager.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// Defaults of the LoRa values kept in the file.
constexpr quint64 kLoraFrequency = 434000000;
// This default and the three below must lie within the LoRaRadioConfig limits used in readValues,
// because a fallback is taken without being checked again.
constexpr quint32 kLoraPower = 20;
constexpr quint32 kLoraBandwidth = 6;
constexpr quint32 kLoraSpreadingFactor = 12;
constexpr quint32 kLoraCodingRate = 4;
// The modem's preamble is never configurable.
constexpr quint32 kLoraPreambleLength = 8;

// The fallback stands in for a missing key only; a key that is present gives its own value, which
// the caller then converts.
QVariant valueOr(const QVariantMap &map, const char *key, const QVariant &fallback)
{
    return map.value(QLatin1String(key), fallback);
}

// The default goes through the same parser as the file's text, so both are written alike, as
// "#rrggbb".
QColor colorOr(const QVariantMap &map, const char *key, const char *fallback)
{
    return QColor::fromString(valueOr(map, key, QString::fromLatin1(fallback)).toString());
}

// Goes to the log and not to the operator. The fallback comes as text so that the plain and the
// 64-bit numbers can share this one function.
void warnOutOfRange(const QString &key, const QVariant &value, const QString &fallback)
{
    qWarning().noquote() << QStringLiteral("Settings: \"%1\" = %2 is out of range; using %3 instead")
                                .arg(key, value.toString(), fallback);
}

// A whole number from the file within minimum..maximum. The file may come from anyone (an
// imported profile): a value outside the range (which waits and timers would overflow on)
// gives the default, with a warning naming the key. A text that is no number converts to 0,
// as any conversion of the file's values does.
// `section` names the object that holds the member ("lora_config"), empty at the top level.
qint64 numberIn(const QVariantMap &map, const char *member, qint64 fallback, qint64 minimum, qint64 maximum,
                const char *section = nullptr)
{
    const QString key = QLatin1String(member);
    const auto found = map.constFind(key);
    // A missing key is normal, as in a new profile or an older file, so it gives the default
    // without a warning.
    if (found == map.constEnd())
        return fallback;
    bool ok = false;
    const double number = found->toDouble(&ok);
    // Rounding comes before the range test, so the test sees the number that will be used: with a
    // minimum of 1, 0.6 becomes 1 and is taken, while 0.4 becomes 0 and gives the default.
    const double value = ok ? std::round(number) : 0.0;
    // NaN fails both comparisons.
    if (!(value >= double(minimum) && value <= double(maximum))) {
        // The section makes the key in the log complete: "power" inside "lora_config" is reported
        // as "lora_config.power".
        warnOutOfRange(section ? QLatin1String(section) + QLatin1Char('.') + key : key, *found,
                       QString::number(fallback));
        return fallback;
    }
    // The cast has to follow the range test, since converting a double that does not fit the
    // integer type is undefined.
    return qint64(value);
}

// Both limits and the fallback are ints, so the 64-bit result always fits and the narrowing loses
// nothing.
int intIn(const QVariantMap &map, const char *key, int fallback, int minimum, int maximum)
{
    return int(numberIn(map, key, fallback, minimum, maximum));
}

// The limits are unsigned, so a negative number from the file is refused before the cast could
// wrap it into a huge one.
quint32 radioValueIn(const QVariantMap &lora, const char *member, quint32 fallback, quint32 minimum, quint32 maximum)
{
    return quint32(numberIn(lora, member, fallback, minimum, maximum, "lora_config"));
}

// This is 5270400 minutes. As seconds (316224000) it still fits an int; as milliseconds
// (316224000000) it needs 64 bits.
constexpr int kMaxMinutes = 10 * 366 * 24 * 60; // ten years
// One hour, 3600000 ms.
constexpr int kMaxIntervalMs = 3600 * 1000;
// One day, 86400 seconds; as milliseconds, 86400000, it still fits an int.
constexpr int kMaxResponseTimeoutSeconds = 24 * 3600;

} // namespace

// The values are loaded before the constructor returns, so the owner never sees an unloaded
// object. The signals of this first load come before anyone outside can connect to them; later
// users read the current values first and then follow the signals.
PIRUNSettings::PIRUNSettings(ProfilesManager &profiles, QObject *parent)
    : QObject(parent)
    , m_profiles(profiles)
    , m_damaged(tr("Файл настроек"))
{
    connect(&m_profiles, &ProfilesManager::currentProfileChanged, this, &PIRUNSettings::changeProfile);
    load();
}

// Unsaved changes need no handling here, as each setter has already tried to write its change to
// the file of the profile being left.
void PIRUNSettings::changeProfile()
{
    load();
}

// The path must be renewed first, because save() writes to m_filePath: with the old path the new
// profile's values would go into the previous profile's file. All values are in place before the
// first signal, so a slot that reads several settings never sees a mixture of two profiles.
void PIRUNSettings::load()
{
    m_filePath = m_profiles.settingsFilePath();
    // A failure told for the previous file says nothing about this one, so the first failed save
    // after a load is reported again.
    m_saveFailureTold = false;
    readValues(m_damaged.read(m_filePath));
    emitAll();
    emit readErrorChanged();
}

// Assigns every setting, whether its key is present or not. With an empty map, as for a missing or
// unreadable file, the result is the full set of defaults, and nothing of the previous profile
// stays behind. It neither emits nor saves, so loading does not write the file.
void PIRUNSettings::readValues(const QVariantMap &map)
{
    m_showModemStatus = valueOr(map, "show_modem_status", true).toBool();
    m_showExtendedButtons = valueOr(map, "show_extended_buttons", true).toBool();
    m_darkTheme = valueOr(map, "dark_theme", false).toBool();
    m_showSmsCounter = valueOr(map, "show_sms_counter", false).toBool();
    // The enum's first and last values are the limits: 4 gives Month with a warning, while a text
    // that is no number converts to 0 and so gives Day.
    m_smsCounterInterval = intIn(map, "sms_counter_interval", int(Month), int(Day), int(Year));
    m_useSmsCounterLimit = valueOr(map, "use_sms_counter_limit", false).toBool();
    m_smsCounterLimit = intIn(map, "sms_counter_limit", 100, 0, std::numeric_limits<int>::max());
    // The file always says false: a configuration refresh is never kept across loads.
    m_refreshConfig = false;
    m_refreshStatus = valueOr(map, "refresh_status", false).toBool();
    m_refreshStatistics = valueOr(map, "refresh_statistics", false).toBool();
    // Older files had one switch for both start-up refreshes.
    const bool refreshOnStartup = valueOr(map, "refresh_on_startup", false).toBool();
    // The old switch is only the fallback, combined with the refresh flag read above, so
    // m_refreshStatus and m_refreshStatistics must be set before these lines. With
    // refresh_on_startup and refresh_status true and refresh_statistics false, the status is
    // refreshed at start and the statistics are not. A new key in the file wins over the old
    // switch.
    m_refreshStatusOnStartup =
        valueOr(map, "refresh_status_on_startup", refreshOnStartup && m_refreshStatus).toBool();
    m_refreshStatisticsOnStartup =
        valueOr(map, "refresh_statistics_on_startup", refreshOnStartup && m_refreshStatistics).toBool();
    // The default of 1440 minutes is one day.
    m_refreshIntervalMinutes = intIn(map, "refresh_interval_minutes", 1440, 0, kMaxMinutes);
    m_colorError = colorOr(map, "color_error", "#f44336");
    m_colorOk = colorOr(map, "color_ok", "#dcedc8");
    m_colorWaiting = colorOr(map, "color_waiting", "#bbdefb");
    m_colorNotResponding = colorOr(map, "color_not_responding", "#f44336");
    m_colorNeedsUpdate = colorOr(map, "color_needs_update", "#fff59d");
    m_statusUpdateExpirationMinutes = intIn(map, "status_update_expiration_minutes", 60, 0, kMaxMinutes);
    m_checkScheduleExecution = valueOr(map, "check_schedule_execution", false).toBool();
    m_stationsViewMode = valueOr(map, "stations_view_mode", QStringLiteral("list")).toString();
    m_smsSendIntervalMSec = intIn(map, "sms_send_interval_msec", 8000, 0, kMaxIntervalMs);
    m_loraEnabled = valueOr(map, "lora_enabled", true).toBool();
    m_loraPort = valueOr(map, "lora_port", QString()).toString();
    m_loraSendIntervalMSec = intIn(map, "lora_send_interval_msec", 1000, 0, kMaxIntervalMs);

    // A missing "lora_config", or one that is not an object, gives an empty map, and each radio
    // value below then takes its own default.
    const QVariantMap lora = map.value(QStringLiteral("lora_config")).toMap();
    m_loraConfig.preambleLength = kLoraPreambleLength;
    // The radio values within the ranges the modem takes.
    m_loraConfig.frequency = quint64(numberIn(lora, "frequency", kLoraFrequency, 0, 1000000000, "lora_config"));
    // The frequency is checked twice. numberIn bounds it to a plain number: 2000000000 is over the
    // limit and is replaced there. One that passes, such as 500000000, is then decided by the band
    // test, which a single minimum and maximum did not cover.
    if (!LoRaRadioConfig::isFrequencyInBand(m_loraConfig.frequency)) {
        warnOutOfRange(QStringLiteral("lora_config.frequency"), QString::number(m_loraConfig.frequency),
                       QString::number(kLoraFrequency));
        m_loraConfig.frequency = kLoraFrequency;
    }
    // Each radio value is checked alone, so one bad member gives its own default and the others
    // keep what the file says.
    m_loraConfig.power =
        radioValueIn(lora, "power", kLoraPower, LoRaRadioConfig::minPower, LoRaRadioConfig::maxPower);
    m_loraConfig.bandwidth = radioValueIn(lora, "bandwidth", kLoraBandwidth, LoRaRadioConfig::minBandwidth,
                                          LoRaRadioConfig::maxBandwidth);
    m_loraConfig.spreadingFactor = radioValueIn(lora, "spreading_factor", kLoraSpreadingFactor,
                                                LoRaRadioConfig::minSpreadingFactor,
                                                LoRaRadioConfig::maxSpreadingFactor);
    m_loraConfig.codingRate = radioValueIn(lora, "coding_rate", kLoraCodingRate, LoRaRadioConfig::minCodingRate,
                                           LoRaRadioConfig::maxCodingRate);

    m_gsmEnabled = valueOr(map, "gsm_enabled", true).toBool();
    m_gsmPort = valueOr(map, "gsm_port", QString()).toString();
    // The range test comes before the cast to the enum, so only the values from AtMethodAuto to
    // AtMethodPDU get through; 3 gives AtMethodAuto.
    m_gsmSmsMethod =
        AtModemSmsSendMethod(intIn(map, "gsm_modem_send_method", int(AtMethodAuto), int(AtMethodAuto), int(AtMethodPDU)));
    m_maxTimeSkewMinutes = intIn(map, "max_time_skew_minutes", 10, 0, kMaxMinutes);
    // The minimum here is 1 and not 0, so a zero, or a text that converts to 0, gives 120 seconds.
    m_smsResponseTimeoutSeconds =
        intIn(map, "sms_response_timeout_seconds", 120, 1, kMaxResponseTimeoutSeconds);
    // -1 is both the default and the lowest value taken; -2 falls back to it with a warning.
    m_androidSIMIndex = intIn(map, "android_sim_index", -1, -1, std::numeric_limits<int>::max());
}

// Emits whether or not a value differs from before, so a listener needs no comparison of its own
// after a profile change. A new setting needs its line here, or its listeners would keep showing
// the previous profile's value.
void PIRUNSettings::emitAll()
{
    emit showModemStatusChanged();
    emit showExtendedButtonsChanged();
    emit showSmsCounterChanged();
    emit smsCounterIntervalChanged();
    emit useSmsCounterLimitChanged();
    emit smsCounterLimitChanged();
    emit refreshConfigChanged();
    emit refreshStatusChanged();
    emit refreshIntervalMinutesChanged();
    emit refreshStatusOnStartupChanged();
    emit refreshStatisticsOnStartupChanged();
    emit refreshStatisticsChanged();
    emit colorErrorChanged();
    emit colorOkChanged();
    emit colorWaitingChanged();
    emit colorNotRespondingChanged();
    emit colorNeedsUpdateChanged();
    emit statusUpdateExpirationMinutesChanged();
    emit checkScheduleExecutionChanged();
    emit stationsViewModeChanged();
    // The signals with an argument carry the value just loaded, so their receivers need not read
    // it back.
    emit smsSendIntervalMSecChanged(m_smsSendIntervalMSec);
    emit loraEnabledChanged();
    emit loraPortChanged();
    emit loraSendIntervalMSecChanged(m_loraSendIntervalMSec);
    emit loraConfigChanged();
    emit gsmEnabledChanged();
    emit gsmPortChanged();
    emit gsmSmsMethodChanged();
    emit darkThemeChanged();
    emit maxTimeSkewMinutesChanged();
    emit smsResponseTimeoutSecondsChanged(m_smsResponseTimeoutSeconds);
    emit androidSIMIndexChanged(m_androidSIMIndex);
}

// The counterpart of readValues: a key must be spelled the same in both, or the setting would fall
// back to its default at the next load. The old refresh_on_startup is not written, so the first
// save leaves only the two separate switches. The preamble length is left out as well, since a
// load sets it from the constant.
QVariantMap PIRUNSettings::toFileMap() const
{
    // HexRgb has no alpha part: a half-transparent "#80f44336" is stored as "#f44336" and is
    // opaque after a reload.
    const auto colorText = [](const QColor &color) { return color.name(QColor::HexRgb); };
    QVariantMap lora;
    lora.insert(QStringLiteral("frequency"), m_loraConfig.frequency);
    lora.insert(QStringLiteral("power"), m_loraConfig.power);
    lora.insert(QStringLiteral("bandwidth"), m_loraConfig.bandwidth);
    lora.insert(QStringLiteral("spreading_factor"), m_loraConfig.spreadingFactor);
    lora.insert(QStringLiteral("coding_rate"), m_loraConfig.codingRate);

    // The enums are stored as their numbers. refresh_config is a literal false, so the value held
    // in memory does not reach the file.
    return {
        {QStringLiteral("show_modem_status"), m_showModemStatus},
        {QStringLiteral("show_extended_buttons"), m_showExtendedButtons},
        {QStringLiteral("show_sms_counter"), m_showSmsCounter},
        {QStringLiteral("sms_counter_interval"), m_smsCounterInterval},
        {QStringLiteral("use_sms_counter_limit"), m_useSmsCounterLimit},
        {QStringLiteral("sms_counter_limit"), m_smsCounterLimit},
        {QStringLiteral("refresh_config"), false},
        {QStringLiteral("refresh_status"), m_refreshStatus},
        {QStringLiteral("refresh_statistics"), m_refreshStatistics},
        {QStringLiteral("refresh_status_on_startup"), m_refreshStatusOnStartup},
        {QStringLiteral("refresh_statistics_on_startup"), m_refreshStatisticsOnStartup},
        {QStringLiteral("refresh_interval_minutes"), m_refreshIntervalMinutes},
        {QStringLiteral("color_error"), colorText(m_colorError)},
        {QStringLiteral("color_ok"), colorText(m_colorOk)},
        {QStringLiteral("color_waiting"), colorText(m_colorWaiting)},
        {QStringLiteral("color_not_responding"), colorText(m_colorNotResponding)},
        {QStringLiteral("color_needs_update"), colorText(m_colorNeedsUpdate)},
        {QStringLiteral("status_update_expiration_minutes"), m_statusUpdateExpirationMinutes},
        {QStringLiteral("check_schedule_execution"), m_checkScheduleExecution},
        {QStringLiteral("stations_view_mode"), m_stationsViewMode},
        {QStringLiteral("sms_send_interval_msec"), m_smsSendIntervalMSec},
        {QStringLiteral("lora_enabled"), m_loraEnabled},
        {QStringLiteral("lora_port"), m_loraPort},
        {QStringLiteral("lora_send_interval_msec"), m_loraSendIntervalMSec},
        {QStringLiteral("lora_config"), lora},
        {QStringLiteral("gsm_enabled"), m_gsmEnabled},
        {QStringLiteral("gsm_port"), m_gsmPort},
        {QStringLiteral("gsm_modem_send_method"), int(m_gsmSmsMethod)},
        {QStringLiteral("dark_theme"), m_darkTheme},
        {QStringLiteral("max_time_skew_minutes"), m_maxTimeSkewMinutes},
        {QStringLiteral("sms_response_timeout_seconds"), m_smsResponseTimeoutSeconds},
        {QStringLiteral("android_sim_index"), m_androidSIMIndex},
    };
}

// Writes all settings at once, through DamagedFile, which may first have to keep a copy of what
// the file held. A failure is not returned to the setter but told by a notice and a signal.
void PIRUNSettings::save()
{
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(toFileMap())).toJson(QJsonDocument::Indented);
    // Taken before the write, because writeOver can clear the read error; afterwards there would
    // be no telling that it had changed.
    const bool wasUnread = !readError().isEmpty();
    QString error;
    if (m_damaged.writeOver(m_filePath, text, &error)) {
        // A success arms the message again, so a later failure is told anew.
        m_saveFailureTold = false;
        if (wasUnread)
            emit readErrorChanged();
        return;
    }
    // The value stays in effect; the file keeps its previous content. Told once until a save
    // succeeds again, not at every further change.
    if (m_saveFailureTold)
        return;
    // Set before the notice and the signal, so a slot that changes a setting in response, and
    // fails to save again, does not cause a second message.
    m_saveFailureTold = true;
    const QString message = tr("Не удалось сохранить настройки в файл «%1»: %2. Изменения действуют до закрытия "
                               "программы")
                                .arg(QDir::toNativeSeparators(m_filePath), error);
    // The same text goes two ways: to the operator's notices and to whoever is connected to this
    // object.
    OperatorNotices::warn(message);
    emit saveFailed(message);
}

// Defines one setter. An equal value returns early with no signal and no write, which also ends
// the loop when a bound control writes back the value it was just given. decay_t turns "const
// QColor &" into QColor, so both arguments of assign have the same type. The signal comes before
// the save, so listeners see the new value even when the file cannot be written.
#define DRAVIN_SETTING(Name, member, Type, notify)          \
    void PIRUNSettings::set##Name(Type value)               \
    {                                                        \
        if (!assign(member, std::decay_t<Type>(value)))      \
            return;                                          \
        emit notify;                                         \
        save();                                              \
    }

// The last argument is the whole signal call. Where it has "value" inside the parentheses, that is
// the setter's own parameter.
DRAVIN_SETTING(ShowModemStatus, m_showModemStatus, bool, showModemStatusChanged())
DRAVIN_SETTING(ShowExtendedButtons, m_showExtendedButtons, bool, showExtendedButtonsChanged())
DRAVIN_SETTING(ShowSmsCounter, m_showSmsCounter, bool, showSmsCounterChanged())
DRAVIN_SETTING(SmsCounterInterval, m_smsCounterInterval, int, smsCounterIntervalChanged())
DRAVIN_SETTING(UseSmsCounterLimit, m_useSmsCounterLimit, bool, useSmsCounterLimitChanged())
DRAVIN_SETTING(SmsCounterLimit, m_smsCounterLimit, int, smsCounterLimitChanged())
DRAVIN_SETTING(RefreshConfig, m_refreshConfig, bool, refreshConfigChanged())
DRAVIN_SETTING(RefreshStatus, m_refreshStatus, bool, refreshStatusChanged())
DRAVIN_SETTING(RefreshStatistics, m_refreshStatistics, bool, refreshStatisticsChanged())
DRAVIN_SETTING(RefreshStatusOnStartup, m_refreshStatusOnStartup, bool, refreshStatusOnStartupChanged())
DRAVIN_SETTING(RefreshStatisticsOnStartup, m_refreshStatisticsOnStartup, bool, refreshStatisticsOnStartupChanged())
DRAVIN_SETTING(RefreshIntervalMinutes, m_refreshIntervalMinutes, int, refreshIntervalMinutesChanged())
DRAVIN_SETTING(ColorError, m_colorError, const QColor &, colorErrorChanged())
DRAVIN_SETTING(ColorOk, m_colorOk, const QColor &, colorOkChanged())
DRAVIN_SETTING(ColorWaiting, m_colorWaiting, const QColor &, colorWaitingChanged())
DRAVIN_SETTING(ColorNotResponding, m_colorNotResponding, const QColor &, colorNotRespondingChanged())
DRAVIN_SETTING(ColorNeedsUpdate, m_colorNeedsUpdate, const QColor &, colorNeedsUpdateChanged())
DRAVIN_SETTING(StatusUpdateExpirationMinutes, m_statusUpdateExpirationMinutes, int, statusUpdateExpirationMinutesChanged())
DRAVIN_SETTING(CheckScheduleExecution, m_checkScheduleExecution, bool, checkScheduleExecutionChanged())
DRAVIN_SETTING(StationsViewMode, m_stationsViewMode, const QString &, stationsViewModeChanged())
DRAVIN_SETTING(SmsSendIntervalMSec, m_smsSendIntervalMSec, int, smsSendIntervalMSecChanged(value))
DRAVIN_SETTING(LoraEnabled, m_loraEnabled, bool, loraEnabledChanged())
DRAVIN_SETTING(LoraPort, m_loraPort, const QString &, loraPortChanged())
DRAVIN_SETTING(LoraSendIntervalMSec, m_loraSendIntervalMSec, int, loraSendIntervalMSecChanged(value))
DRAVIN_SETTING(GsmEnabled, m_gsmEnabled, bool, gsmEnabledChanged())
DRAVIN_SETTING(GsmPort, m_gsmPort, const QString &, gsmPortChanged())
DRAVIN_SETTING(GsmSmsMethod, m_gsmSmsMethod, AtModemSmsSendMethod, gsmSmsMethodChanged())
DRAVIN_SETTING(DarkTheme, m_darkTheme, bool, darkThemeChanged())
DRAVIN_SETTING(MaxTimeSkewMinutes, m_maxTimeSkewMinutes, int, maxTimeSkewMinutesChanged())
DRAVIN_SETTING(SmsResponseTimeoutSeconds, m_smsResponseTimeoutSeconds, int, smsResponseTimeoutSecondsChanged(value))
DRAVIN_SETTING(AndroidSIMIndex, m_androidSIMIndex, int, androidSIMIndexChanged(value))

#undef DRAVIN_SETTING

void PIRUNSettings::setLoraConfig(const QVariant &value)
{
    // Every write notifies and saves, equal or not: the pages rely on the echo.
    LoRaRadioConfig config = LoRaRadioConfig::fromVariant(value);
    // Whatever preamble the caller's variant holds is replaced, so the held configuration agrees
    // with what a load would give.
    config.preambleLength = kLoraPreambleLength;
    m_loraConfig = config;
    emit loraConfigChanged();
    save();
}
