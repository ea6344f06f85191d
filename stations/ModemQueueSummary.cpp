/*
 * Turns the modem queue into the map the status bar shows. modemQueueSummary walks the queue from
 * its head, names a message by its station or else by its address, adds the text modemStatusText
 * gives for its state, and picks one of these lines as the brief. Nothing is kept between calls.
 */
#include "ModemQueueSummary.h"

#include <QCoreApplication>
#include <QVariantList>

namespace {
// Also the base of the omitted count: 12 messages give 10 entries and an omittedCount of 2.
constexpr qsizetype maxListed = 10;
}

QString modemStatusText(int state)
{
    switch (state) {
    case 0:
        return QCoreApplication::translate("StationsListModel", "В очереди");
    case 1:
        return QCoreApplication::translate("StationsListModel", "Отправка сообщения");
    case 2:
        return QCoreApplication::translate("StationsListModel", "Внутренняя ошибка модема");
    case 3:
        return QCoreApplication::translate("StationsListModel", "Сообщение отправлено");
    case 4:
        return QCoreApplication::translate("StationsListModel", "Получена часть ответа");
    case 5:
        return QCoreApplication::translate("StationsListModel", "Часть ответа потеряна");
    case 6:
        return QCoreApplication::translate("StationsListModel", "Получен ответ");
    case 7:
        return QCoreApplication::translate("StationsListModel", "Превышен интервал ожидания ответа");
    // An unknown state gives a null string, so the line of a named message then ends after the
    // colon.
    default:
        return QString();
    }
}

QVariantMap modemQueueSummary(const std::vector<QueuedMessageView> &queue,
                              const std::function<std::optional<QString>(const QString &phone)> &stationName)
{
    QVariantList entries;
    QString briefText;
    int briefState = 0;
    for (const QueuedMessageView &message : queue) {
        if (entries.size() >= maxListed)
            break;
        const QString phone = QString::fromUtf8(message.phone);
        const std::optional<QString> name = stationName ? stationName(phone) : std::nullopt;
        const QString displayName = name ? *name : phone;
        const QString stateText = modemStatusText(message.state);
        // Both arguments go in with one call, so a "%2" inside a station name is not taken for a
        // placeholder.
        const QString line = displayName.isEmpty() ? stateText
                                                   : QStringLiteral("'%1': %2").arg(displayName, stateText);
        // Queued messages keep replacing the brief until one has moved on.
        if (briefState == 0) {
            // States 0, 0, 3, 1 settle on the third message; if every listed state is 0, the last
            // listed message stays.
            briefText = line;
            briefState = message.state;
        }
        entries.append(QVariantMap{{QStringLiteral("text"), line}, {QStringLiteral("state"), message.state}});
    }
    const qsizetype omitted = qsizetype(queue.size()) - maxListed;
    return QVariantMap{{QStringLiteral("queue"), entries},
                       {QStringLiteral("omittedCount"), int(omitted > 0 ? omitted : 0)},
                       {QStringLiteral("briefText"), briefText},
                       {QStringLiteral("briefState"), briefState}};
}
