/*
 * Speaks the text protocol of a cabinet in both directions. A command method writes a log line,
 * builds the text and passes it through sendText, sendCommand and queueCommand to the provider,
 * without waiting for an answer. Replies come in through onReceived, are cut into lines and
 * matched by prefix against a shared table of handlers. A handler parses its line, emits the typed
 * signal and logs the result. It returns true when the line is dealt with, even if that meant
 * reporting an error, and false to leave the line to the general logging in dispatchLine.
 */
#include "protocol/SMSStationSync.h"

#include "protocol/CabinetCommands.h"
#include "protocol/ConfigReplies.h"
#include "protocol/ScheduleCommands.h"
#include "protocol/ScheduleReplies.h"
#include "protocol/StatisticsReplies.h"
#include "protocol/StatusReplies.h"
#include "core/Clock.h"
#include "storage/PIRUNLogListModel.h"

#include <algorithm>

// No QObject parent is passed on, so whoever creates the object is responsible for its lifetime.
SMSStationSync::SMSStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                               const QString &name, const QString &phone, const QString &password)
    : AbstractStationSync(std::move(provider), logModel, name, phone, password, nullptr)
{
}

// ---- Commands ----

void SMSStationSync::requestConfig()
{
    writeLog(LogKind::Info, tr("Запрос конфигурации"));
    // The transport is told to expect two replies to this one command.
    sendText(QStringLiteral("GETCONFIG1"), 2);
}

void SMSStationSync::requestStatus()
{
    writeLog(LogKind::Info, tr("Запрос статуса"));
    sendText(QStringLiteral("GETSTATUS"));
}

void SMSStationSync::requestSchedule(int scheduleKind)
{
    writeLog(LogKind::Info, tr("Запрос расписания"));
    // Kinds 1 and 2 send the same command and differ in the number of replies expected, one or
    // two. An unknown kind leaves the log line but sends nothing.
    switch (scheduleKind) {
    case 0: sendText(QStringLiteral("GETSDL")); break;
    case 1: sendText(QStringLiteral("GETPLCSDL")); break;
    case 2: sendText(QStringLiteral("GETPLCSDL"), 2); break;
    default: break;
    }
}

void SMSStationSync::requestStatistics(QDateTime from, QDateTime to, int intervalSec)
{
    // The log line uses the same helpers as the command, so it shows exactly the period and
    // interval that are sent.
    writeLog(LogKind::Info, tr("Запрос статистики за %1 по %2 с интервалом %3")
                                .arg(statisticsPeriodText(from), statisticsPeriodText(to),
                                     statisticsIntervalText(intervalSec)));
    sendText(statisticsCommand(from, to, intervalSec), 2);
}

void SMSStationSync::requestTariffs()
{
    writeLog(LogKind::Info, tr("Запрос тарифов"));
    sendText(QStringLiteral("GETTARIFFS"));
}

void SMSStationSync::setRemotePassword(QString password)
{
    writeLog(LogKind::Info, tr("Установка пароля"));
    // Goes to queueCommand directly instead of sendText, with a log text built from "***". The
    // real password therefore never enters the text to be shown, whatever characters it holds.
    if (acceptArgument(password, tr("Пароль не установлен: он содержит символы, которые устройство не примет")))
        queueCommand(passwordCommand(password).toLatin1(), 1, passwordCommand(QStringLiteral("***")));
}

void SMSStationSync::setRemoteTime(double timezoneHours)
{
    // The UTC time is read when the command is built, so any wait in the transport's queue is not
    // added to it.
    const QString command = timeCommand(timezoneHours, Clock::currentDateTimeUtc());
    writeLog(LogKind::Info, tr("Установка времени и часового пояса"));
    sendText(command);
}

void SMSStationSync::setRemoteCoordinates(std::tuple<double, double> coordinates)
{
    writeLog(LogKind::Info, tr("Установка координат устройства"));
    sendText(coordinatesCommand(std::get<0>(coordinates), std::get<1>(coordinates)));
}

void SMSStationSync::setRemoteMode(StationEnums::Mode mode)
{
    // Any mode other than these two is ignored without a log line.
    if (mode == StationEnums::Mode::Auto) {
        writeLog(LogKind::Info, tr("Установка автоматического режима"));
        sendText(QStringLiteral("AUTO"));
    } else if (mode == StationEnums::Mode::Manual) {
        writeLog(LogKind::Info, tr("Установка ручного режима"));
        sendText(QStringLiteral("MANUAL"));
    }
}

void SMSStationSync::setRemoteState(std::vector<StationEnums::State> state, StationEnums::PowerControl powerControl)
{
    // The control kind selects the command: relays can only be named as lit, so a dimmed level
    // such as Power50 counts as on there, while dimmed lines get a level code each. Other kinds
    // send nothing.
    if (powerControl == StationEnums::PowerControl::ControlNone) {
        writeLog(LogKind::Info, tr("Установка состояния линий"));
        sendText(relayStateCommand(state));
    } else if (powerControl == StationEnums::PowerControl::ControlRavelux) {
        writeLog(LogKind::Info, tr("Установка состояния линий с диммированием"));
        sendText(lineLevelCommand(state));
    }
}

void SMSStationSync::setRemoteSchedule(std::vector<SchedulePoint> schedule, int scheduleKind)
{
    // The schedule came by value, so sorting leaves the caller's list alone. The checks and the
    // builders below all get the sorted points.
    std::sort(schedule.begin(), schedule.end(), schedulePointPrecedes);
    writeLog(LogKind::Info, tr("Установка расписания"));
    // Unlike requestSchedule, writing treats kinds 1 and 2 alike: both produce line schedule
    // commands.
    if (scheduleKind < 0 || scheduleKind > 2)
        return;
    // A point a day or more away has no clock text; the cabinet would take a broken schedule.
    if (!scheduleOffsetsFit(schedule)) {
        writeLog(LogKind::Error, tr("Расписание не отправлено: время точки должно быть меньше суток"));
        return;
    }
    if (scheduleKind == 0) {
        sendCommand(buildRelayScheduleCommand(schedule), 1);
        return;
    }
    const QList<int> leftOut = linesLeftOutOfLineSchedule(schedule);
    // Lines that cannot be written are only reported; the commands for the remaining points are
    // still sent.
    if (!leftOut.isEmpty()) {
        QStringList lines;
        for (int line : leftOut)
            lines << QString::number(line);
        writeLog(LogKind::Error, tr("Расписание не записывается для линий: %1").arg(lines.join(QStringLiteral(", "))));
    }
    // The line schedule may take several commands. Each is queued separately and expects its own
    // reply, so each gets its own success or error line in onScheduleWritten.
    const QList<QByteArray> commands = buildLineScheduleCommands(schedule);
    for (const QByteArray &command : commands)
        sendCommand(command, 1);
}

void SMSStationSync::setRemoteAddresses(qlonglong contactorAddress, QString meterAddress)
{
    writeLog(LogKind::Info, tr("Установка адреса контактора и счетчика"));
    // Only the meter address is typed text and needs the check; the contactor address is a number.
    // A refusal stops the whole command, so neither address is sent.
    if (acceptArgument(meterAddress, tr("Адрес счетчика не установлен: он содержит недопустимые символы")))
        sendText(addressesCommand(contactorAddress, meterAddress));
}

void SMSStationSync::setRemoteContactorAddress(qlonglong address)
{
    writeLog(LogKind::Info, tr("Установка адреса контактора"));
    sendText(contactorAddressCommand(address));
}

void SMSStationSync::setRemoteMeterAddress(QString address)
{
    writeLog(LogKind::Info, tr("Установка адреса счетчика"));
    if (acceptArgument(address, tr("Адрес счетчика не установлен: он содержит недопустимые символы")))
        sendText(meterAddressCommand(address));
}

void SMSStationSync::setRemoteAlertPhones(QStringList phones)
{
    // The command names all five places, so a shorter list sends "empty" for the rest instead of
    // leaving them out.
    const QString command = alertPhonesCommand(phones);
    writeLog(LogKind::Info, tr("Установка номеров оповещения"));
    sendText(command);
}

void SMSStationSync::setRemoteAlertTargets(std::vector<std::tuple<double, double>> targets)
{
    // Must precede front(), which is undefined on an empty vector. Only the first pair is sent.
    if (targets.empty())
        return;
    const QString command = alertTargetsCommand(std::get<0>(targets.front()), std::get<1>(targets.front()));
    writeLog(LogKind::Info, tr("Установка пределов оповещения"));
    sendText(command);
}

void SMSStationSync::setRemoteRadioConfig(bool alarm, qlonglong frequency, int power, int bandwidth,
                                          int spreadingFactor, int codingRate, QChar mode, QString address)
{
    // Building the text has no effect by itself; it is sent only after both checks below have
    // passed.
    const QString command =
        radioConfigCommand(alarm, frequency, power, bandwidth, spreadingFactor, codingRate, mode, address);
    writeLog(LogKind::Info, alarm ? tr("Установка настроек оповещения удаленного радио-передатчика")
                                  : tr("Установка стандартных настроек удаленного радио-передатчика"));
    // The second check runs only if the address was accepted, so at most one refusal is logged.
    if (acceptArgument(address, tr("Настройки радио-передатчика не установлены: адрес содержит недопустимые символы"))
        && acceptArgument(QString(mode), tr("Настройки радио-передатчика не установлены: недопустимый режим")))
        sendText(command);
}

void SMSStationSync::sendCommand(QByteArray command, AbstractSMSProvider::ExpectedReplies expectedReplies)
{
    // Commands from outside arrive here as plain bytes, so the text for the log is derived from
    // them with the password masked.
    queueCommand(command, expectedReplies, commandTextForLog(command));
}

void SMSStationSync::queueCommand(const QByteArray &command, int expectedReplies, const QString &shown)
{
    // Without a transport the command is dropped here and the caller is not told.
    if (!provider())
        return;
    // Every log line about the command, down to the transports' traces, shows `shown`; the
    // command itself goes only to the wire.
    provider()->send(phone().toUtf8(), password().toUtf8(), command, expectedReplies, shown);
}

void SMSStationSync::sendText(const QString &text, int expectedReplies)
{
    // Latin-1 gives one byte per character. Characters outside it would be replaced, which is why
    // typed arguments go through acceptArgument first.
    sendCommand(text.toLatin1(), expectedReplies);
}

bool SMSStationSync::acceptArgument(const QString &value, const QString &refusal)
{
    // On false the reason is already in the log, so the caller only has to refrain from sending.
    if (isSendableArgument(value))
        return true;
    writeLog(LogKind::Error, refusal);
    return false;
}

void SMSStationSync::writeLog(LogKind kind, const QString &text)
{
    PIRUNLogListModel *log = logModel();
    // The log is optional: with no model the entry is dropped and commands and replies work as
    // usual.
    if (!log)
        return;
    switch (kind) {
    case LogKind::Info: log->logInfo(phone(), name(), text); break;
    case LogKind::Success: log->logSuccess(phone(), name(), text); break;
    case LogKind::Error: log->logError(phone(), name(), text); break;
    case LogKind::Alert: log->logAlert(phone(), name(), text); break;
    }
}

// ---- Reply dispatch ----

const std::vector<SMSStationSync::ReplyHandler> &SMSStationSync::replyHandlers()
{
    // Built on first use and shared by all stations. It can be shared because it holds member
    // pointers, which dispatchLine calls on its own object.
    static const std::vector<ReplyHandler> handlers = [] {
        std::vector<ReplyHandler> table;
        const auto addReplyHandler = [&table](const char *prefix, bool (SMSStationSync::*handler)(const QString &)) {
            table.push_back({QString::fromLatin1(prefix), handler});
        };
        // No prefix begins another, so a line reaches one handler at most.
        addReplyHandler("auto mode", &SMSStationSync::onAutoModeReply);
        addReplyHandler("manual mode", &SMSStationSync::onManualModeReply);
        addReplyHandler("md:", &SMSStationSync::onStatusMode);
        addReplyHandler("agps:", &SMSStationSync::onCoordinates);
        addReplyHandler("mgps:", &SMSStationSync::onCoordinates);
        addReplyHandler("gps:", &SMSStationSync::onCoordinates);
        addReplyHandler("temp:", &SMSStationSync::onTemperature);
        addReplyHandler("getsdl", &SMSStationSync::onSchedule);
        addReplyHandler("getplcsdl", &SMSStationSync::onLineSchedule);
        addReplyHandler("c4:", &SMSStationSync::onContactorStatus);
        addReplyHandler("r:", &SMSStationSync::onRelayStatus);
        addReplyHandler("plc:", &SMSStationSync::onLineLevelStatus);
        addReplyHandler("p:", &SMSStationSync::onElectricalData);
        addReplyHandler("time:", &SMSStationSync::onDeviceTime);
        addReplyHandler("e:", &SMSStationSync::onElectricalSummary);
        addReplyHandler("addr:", &SMSStationSync::onRs485Addresses);
        // The meter names all have six characters; onMeterStatistics relies on that when it skips
        // the head of the line. A name of another length needs its own offset.
        addReplyHandler("gsm206", &SMSStationSync::onMeterStatistics);
        addReplyHandler("gse102", &SMSStationSync::onMeterStatistics);
        addReplyHandler("gse301", &SMSStationSync::onMeterStatistics);
        addReplyHandler("gse303", &SMSStationSync::onMeterStatistics);
        addReplyHandler("gse307", &SMSStationSync::onMeterStatistics);
        addReplyHandler("getstat", &SMSStationSync::onPhaseStatistics);
        addReplyHandler("ph:", &SMSStationSync::onAlertPhones);
        // Both kinds of schedule are acknowledged in the same way, so they share a handler.
        addReplyHandler("setsdl", &SMSStationSync::onScheduleWritten);
        addReplyHandler("setplcsdl", &SMSStationSync::onScheduleWritten);
        addReplyHandler("settime ok", &SMSStationSync::onTimeSet);
        addReplyHandler("setgps ok", &SMSStationSync::onCoordinatesSet);
        addReplyHandler("contact4 state", &SMSStationSync::onContactorSwitched);
        addReplyHandler("plcset", &SMSStationSync::onLineLevelsSet);
        addReplyHandler("setpn", &SMSStationSync::onAlertPhonesSet);
        addReplyHandler("on:", &SMSStationSync::onPowerOnTime);
        addReplyHandler("rssi:", &SMSStationSync::onRssi);
        addReplyHandler("alarm:", &SMSStationSync::onAlertMargins);
        addReplyHandler("dp=", &SMSStationSync::onAlertMargins);
        addReplyHandler("setalarm ok", &SMSStationSync::onAlertMarginsSet);
        addReplyHandler("tx:", &SMSStationSync::onSentMessages);
        addReplyHandler("tariffs", &SMSStationSync::onTariffs);
        addReplyHandler("setnormconf ok", &SMSStationSync::onNormalRadioConfigSet);
        addReplyHandler("setalarmconf ok", &SMSStationSync::onAlarmRadioConfigSet);
        // Lines registered from here on are known and carry nothing to store. Without these
        // entries dispatchLine would log each of them as an alert.
        addReplyHandler("ctype", &SMSStationSync::onIgnoredLine);
        addReplyHandler("lat=", &SMSStationSync::onIgnoredLine);
        addReplyHandler("lon=", &SMSStationSync::onIgnoredLine);
        addReplyHandler("relay state:", &SMSStationSync::onIgnoredLine);
        addReplyHandler("p1=", &SMSStationSync::onIgnoredLine);
        return table;
    }();
    return handlers;
}

void SMSStationSync::onReceived(QByteArray phone, QByteArray data)
{
    // The base class checks the address too, but only for the state; without this check the lines
    // of another station would be parsed as this one's.
    if (!isOwnAddress(phone))
        return;
    // The state changes before the lines are read, so messageStateChanged precedes the typed
    // signals of the same reply.
    AbstractStationSync::onReceived(phone, data);
    QString text = QString::fromUtf8(data);
    // Cabinet replies may end lines either way. A carriage return left at the end would reach the
    // handlers as part of the value.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        dispatchLine(line);
}

void SMSStationSync::dispatchLine(const QString &line)
{
    for (const ReplyHandler &handler : replyHandlers()) {
        // A matching prefix is not enough, the handler must also accept the line. For instance "r:
        // ?" holds neither "on" nor "off", so onRelayStatus refuses it and it is logged as an
        // alert below.
        if (line.startsWith(handler.prefix, Qt::CaseInsensitive) && (this->*handler.handle)(line))
            return;
    }
    if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
        writeLog(LogKind::Error, line);
    else if (!line.trimmed().isEmpty())
        writeLog(LogKind::Alert, tr("Сообщение от устройства: ") + line);
}

// Returning true is the whole effect: it stops the dispatch before anything is logged.
bool SMSStationSync::onIgnoredLine(const QString &)
{
    return true;
}

// ---- Status replies ----

bool SMSStationSync::onAutoModeReply(const QString &)
{
    emit modeReceived(StationEnums::Mode::Auto);
    writeLog(LogKind::Success, tr("Режим работы автоматический"));
    return true;
}

bool SMSStationSync::onManualModeReply(const QString &)
{
    emit modeReceived(StationEnums::Mode::Manual);
    writeLog(LogKind::Success, tr("Режим работы ручной"));
    return true;
}

bool SMSStationSync::onStatusMode(const QString &line)
{
    // The parser has no failure result, so a mode is emitted for every such line, and in the log
    // whatever is not Auto reads as manual.
    const StationEnums::Mode mode = parseStatusMode(line);
    emit modeReceived(mode);
    writeLog(LogKind::Info, tr("Обновлен режим работы: '%1'")
                                .arg(mode == StationEnums::Mode::Auto ? tr("Автоматический") : tr("Ручной")));
    return true;
}

bool SMSStationSync::onTemperature(const QString &line)
{
    const std::optional<int> temperature = parseSignedNumber(line);
    // Nothing is emitted for an unreadable number, so the last known temperature stays and
    // dispatchLine logs the raw line.
    if (!temperature)
        return false;
    writeLog(LogKind::Info, tr("Обновлена информация о температуре: %1 С").arg(*temperature));
    emit temperatureReceived(*temperature);
    return true;
}

bool SMSStationSync::onContactorStatus(const QString &line)
{
    // An unreadable line changes nothing: an empty state list would wipe the stored one.
    const auto states = parseContactorStates(line);
    if (!states)
        return false;
    // The control kind goes out before the states, so a directly connected receiver already knows
    // how to treat the list when it arrives.
    emit powerControlReceived(StationEnums::PowerControl::ControlNone);
    emit stateReceived(*states);
    writeLog(LogKind::Info, tr("Обновлен статус реле"));
    return true;
}

bool SMSStationSync::onRelayStatus(const QString &line)
{
    StationEnums::State state;
    // The order of the tests does not matter for these words, since "off" does not contain "on".
    if (line.contains(QLatin1String("on"), Qt::CaseInsensitive))
        state = StationEnums::State::On;
    else if (line.contains(QLatin1String("off"), Qt::CaseInsensitive))
        state = StationEnums::State::Off;
    else
        return false;
    emit powerControlReceived(StationEnums::PowerControl::ControlNone);
    // This reply describes one relay, so the list has a single element.
    emit stateReceived({state});
    writeLog(LogKind::Info, tr("Обновлен статус реле"));
    return true;
}

bool SMSStationSync::onLineLevelStatus(const QString &line)
{
    const auto levels = parseLineLevels(line);
    if (!levels)
        return false;
    // Level replies mark the station as dimmed, the counterpart of ControlNone in the relay
    // handlers.
    emit powerControlReceived(StationEnums::PowerControl::ControlRavelux);
    emit stateReceived(*levels);
    writeLog(LogKind::Info, tr("Обновлен статус диммирования линий"));
    return true;
}

bool SMSStationSync::onElectricalData(const QString &line)
{
    const auto data = parseElectricalData(line);
    if (!data)
        return false;
    emit electricalDataReceived(*data);
    writeLog(LogKind::Info, tr("Обновлена информация о мгновенной мощности"));
    return true;
}

bool SMSStationSync::onDeviceTime(const QString &line)
{
    const auto time = parseDeviceTime(line);
    // A failed read is reported here and returns true. With false, dispatchLine would log the same
    // line a second time.
    if (!time) {
        emit timeError();
        writeLog(LogKind::Error, tr("Время на устройстве не установлено"));
        return true;
    }
    emit timeReceived(time->first, time->second);
    writeLog(LogKind::Info, tr("Обновлено время устройства: %1, пояс: %2")
                                .arg(time->first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                     QString::number(time->second, 'g', 6)));
    return true;
}

bool SMSStationSync::onElectricalSummary(const QString &line)
{
    const auto summary = parseElectricalSummary(line);
    // As with the device time, the failure has its own signal, so a receiver waiting for the
    // summary learns that none will come from this line.
    if (!summary) {
        writeLog(LogKind::Error, tr("Ошибка в получении энергопотребления"));
        emit electricalSummaryError();
        return true;
    }
    emit electricalSummaryReceived(*summary);
    writeLog(LogKind::Info, tr("Обновлена информация об энергопотреблении"));
    return true;
}

bool SMSStationSync::onContactorSwitched(const QString &line)
{
    const auto states = parseContactorStates(line);
    if (!states)
        return false;
    // Answers a switching command, so unlike onContactorStatus it leaves the control kind as it is
    // and logs a success.
    emit stateReceived(*states);
    writeLog(LogKind::Success, tr("Реле устройства успешно установлены в ручном режиме"));
    return true;
}

bool SMSStationSync::onLineLevelsSet(const QString &line)
{
    // Without "ok" the line counts as a refusal, even if it lists levels; no state is emitted
    // then.
    if (!line.contains(QLatin1String("ok"), Qt::CaseInsensitive)) {
        writeLog(LogKind::Error, tr("Не удалось установить мощность линий в ручном режиме"));
        return true;
    }
    // The levels are optional in the acknowledgement. If they cannot be read, the stored state
    // stays and the success is still logged.
    if (const auto levels = parseLineLevels(line)) {
        writeLog(LogKind::Info, tr("Обновлен статус диммирования линий"));
        emit stateReceived(*levels);
    }
    writeLog(LogKind::Success, tr("Мощность линий успешно установлена в ручном режиме"));
    return true;
}

bool SMSStationSync::onPowerOnTime(const QString &line)
{
    const auto time = parsePowerOnTime(line);
    // An unreadable time leaves the stored value untouched and goes to the general logging.
    if (!time)
        return false;
    emit poweronTimeReceived(*time);
    writeLog(LogKind::Info, tr("Обновлена информация о последнем времени включения: %1").arg(time->toString(Qt::TextDate)));
    return true;
}

bool SMSStationSync::onRssi(const QString &line)
{
    const std::optional<int> rssi = parseSignedNumber(line);
    // The number may be negative, as signal levels in dBm usually are, so it is read with the
    // signed parser.
    if (!rssi)
        return false;
    emit rssiReceived(*rssi);
    writeLog(LogKind::Info, tr("Обновлена информация об уровне сигнала: %1 dBm").arg(*rssi));
    return true;
}

bool SMSStationSync::onSentMessages(const QString &line)
{
    const std::optional<int> count = parseCount(line);
    if (!count)
        return false;
    emit sentMessagesReceived(*count);
    writeLog(LogKind::Info, tr("Обновлено количество отправленных SMS"));
    return true;
}

// ---- Configuration replies and acknowledgements ----

bool SMSStationSync::onCoordinates(const QString &line)
{
    // Serves the three prefixes "agps:", "mgps:" and "gps:", and does not pass on which of them
    // the line had.
    const auto coordinates = parseCoordinates(line);
    if (!coordinates)
        return false;
    writeLog(LogKind::Info, tr("Обновлены координаты подстанции"));
    emit coordinatesReceived(*coordinates);
    return true;
}

bool SMSStationSync::onRs485Addresses(const QString &line)
{
    const Rs485Addresses addresses = parseRs485Addresses(line);
    // A contactor address has three outcomes: read, present but too large for 64 bits, or absent.
    // Absence is not an error and is not logged.
    if (addresses.contactor) {
        emit contactorAddressReceived(*addresses.contactor);
        writeLog(LogKind::Info, tr("Обновлен адрес контактора по шине RS-485"));
    } else if (addresses.contactorUnreadable) {
        writeLog(LogKind::Error, tr("Неверный адрес контактора по шине RS-485: %1").arg(line));
    }
    // Handled independently of the contactor, so a bad contactor number does not keep a good meter
    // address from being taken.
    if (addresses.meter) {
        emit meterAddressReceived(*addresses.meter);
        writeLog(LogKind::Info, tr("Обновлен адрес счетчика по шине RS-485"));
    }
    // True if at least one address was recognised, even as unreadable. A line with neither goes
    // back to dispatchLine.
    return addresses.contactor || addresses.contactorUnreadable || addresses.meter;
}

bool SMSStationSync::onAlertPhones(const QString &line)
{
    // The list is emitted even when it is empty, so a receiver learns that no place holds a
    // number.
    emit alertPhonesReceived(parseAlertPhones(line));
    writeLog(LogKind::Info, tr("Обновлен список телефонов, получающих оповещения от устройства"));
    return true;
}

bool SMSStationSync::onAlertMargins(const QString &line)
{
    const auto margins = parseAlertMargins(line);
    if (!margins)
        return false;
    // Uses as few digits as identify the value, so 5.0 shows as "5" and 12.5 as "12.5".
    const auto shortest = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    writeLog(LogKind::Info, tr("Обновлена информация о предельном отклонении суточного энергопотребления: +%1%, -%2%")
                                .arg(shortest(std::get<0>(*margins)), shortest(std::get<1>(*margins))));
    // The single pair is wrapped in a list because the signal has the same shape as the argument
    // of setRemoteAlertTargets.
    emit alertTargetsReceived({*margins});
    return true;
}

bool SMSStationSync::onTimeSet(const QString &)
{
    // This acknowledgement carries no value, so it is only logged; no signal is emitted.
    writeLog(LogKind::Success, tr("Текущее время успешно записано на устройство"));
    return true;
}

bool SMSStationSync::onCoordinatesSet(const QString &)
{
    writeLog(LogKind::Success, tr("Координаты успешно записаны на устройство"));
    return true;
}

bool SMSStationSync::onAlertPhonesSet(const QString &line)
{
    // Either word counts as success. A line with neither is consumed without a log entry.
    if (line.contains(QLatin1String("ok"), Qt::CaseInsensitive)
        || line.contains(QLatin1String("empty"), Qt::CaseInsensitive))
        writeLog(LogKind::Success, tr("Номера телефонов оповещения записаны в устройство"));
    return true;
}

bool SMSStationSync::onAlertMarginsSet(const QString &)
{
    writeLog(LogKind::Success, tr("Критические пределы отклонения установлены"));
    return true;
}

bool SMSStationSync::onNormalRadioConfigSet(const QString &)
{
    writeLog(LogKind::Success, tr("Стандартные настройки радио-устройства установлены"));
    return true;
}

bool SMSStationSync::onAlarmRadioConfigSet(const QString &)
{
    writeLog(LogKind::Success, tr("Настройки оповещения радио-устройства установлены"));
    return true;
}

// ---- Schedules and tariffs ----

bool SMSStationSync::onSchedule(const QString &line)
{
    const auto points = parseSchedule(line);
    // The error is logged here and no schedule is emitted, so a bad reply does not replace the
    // stored one.
    if (!points) {
        writeLog(LogKind::Error, tr("Ошибка при получении расписания"));
        return true;
    }
    writeLog(LogKind::Info, tr("Обновлено расписание"));
    emit scheduleReceived(*points);
    return true;
}

bool SMSStationSync::onLineSchedule(const QString &line)
{
    const auto lineSchedule = parseLineSchedule(line);
    if (!lineSchedule) {
        writeLog(LogKind::Error, tr("Ошибка при получении PLC расписания"));
        return true;
    }
    writeLog(LogKind::Info, tr("Обновлено расписание"));
    // The pair holds the line index and the points of that line, so a reply for several lines
    // gives one signal per text line.
    emit scheduleByLineReceived(lineSchedule->first, lineSchedule->second);
    return true;
}

bool SMSStationSync::onScheduleWritten(const QString &line)
{
    // A "#" anywhere in the line is taken as the sign that the schedule was written; its absence
    // is the failure.
    if (line.contains(QLatin1Char('#')))
        writeLog(LogKind::Success, tr("Расписание успешно записано на устройство"));
    else
        writeLog(LogKind::Error, tr("Не удалось записать расписание на устройство"));
    return true;
}

bool SMSStationSync::onTariffs(const QString &line)
{
    const auto tariffs = parseTariffs(line);
    // Unlike the schedule handlers, this one logs no error of its own and leaves the unreadable
    // line to dispatchLine.
    if (!tariffs)
        return false;
    emit tarifficatorReceived(*tariffs);
    writeLog(LogKind::Info, tr("Обновлена информация по тарифам"));
    return true;
}

// ---- Statistics ----

bool SMSStationSync::onMeterStatistics(const QString &line)
{
    // Skips the six characters of the meter name and the one after it, so the body starts at index
    // 7.
    return onStatistics(line, 7, false);
}

bool SMSStationSync::onPhaseStatistics(const QString &line)
{
    // "getstat" has seven letters; with the character behind it the records start at index 8.
    return onStatistics(line, 8, true);
}

bool SMSStationSync::onStatistics(const QString &line, int bodyStart, bool phaseRecords)
{
    // Stays empty both when the cabinet answers with an error text and when decoding fails, so the
    // two cases share one report below.
    std::optional<std::vector<StatisticsPoint>> points;
    // Checked before decoding, so that a message in words is not handed to a decoder that expects
    // records.
    if (!line.contains(QLatin1String("error"), Qt::CaseInsensitive)
        && !line.contains(QLatin1String("invalid"), Qt::CaseInsensitive)) {
        // Converting to Latin-1 first makes one byte of each character, so the offset counts the
        // same in both. For a line that ends before the offset the body is empty.
        const QByteArray body = line.toLatin1().mid(bodyStart);
        points = phaseRecords ? decodePhaseStatistics(body) : decodeMeterStatistics(body);
    }
    if (!points) {
        writeLog(LogKind::Error, tr("Невозможно получить статистику, шкаф управления сообщает: %1").arg(line));
        // Tells a receiver waiting for statistics that this reply brought none; the log line
        // before it keeps the cabinet's text.
        emit statisticsError();
        return true;
    }
    // A successful read writes no log line here; the signal is the only result.
    emit statisticsReceived(*points);
    return true;
}
