#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

// One outgoing message as the status bar lists it.
struct QueuedMessageView
{
    QByteArray phone; // destination address, UTF-8
    int state = 0;    // StationsListModel::ModemStatus
};

// The translated text of a queue state.
QString modemStatusText(int state);

// The status bar's summary of the merged modem queue (in the modem manager's order): at most
// ten entries {"text", "state"}, the number left out, and the brief line with its state.
// stationName gives the name of the station with that exact address, or nothing when none has it.
QVariantMap modemQueueSummary(const std::vector<QueuedMessageView> &queue,
                              const std::function<std::optional<QString>(const QString &phone)> &stationName);
