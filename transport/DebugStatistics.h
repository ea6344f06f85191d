#pragma once

#include "core/Station.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRandomGenerator>

#include <functional>
#include <optional>

class QObject;

// Invented energy readings of a simulated cabinet: hourly cumulative counters that rise with
// the lines' scheduled levels plus a little noise, sent as Base64 records in the cabinets'
// own two formats ("GETSTAT " three-phase records, "GSM206 " meter records).
namespace DebugStatistics {

// The share of a phase's power a line draws at a state, in per cent (Power0 still draws 1).
int levelPercent(int state);

// The four bytes of a value, most significant first.
QByteArray appendUInt32(quint32 value);

// The requested period of a "GETSTAT T1=…; T2=…; INT=…;" command, read as UTC; nothing when
// either date does not read.
struct Period
{
    QDateTime from;
    QDateTime to;
};
std::optional<Period> parseStatisticsPeriod(const QByteArray &command);

// Hourly readings from `from` to `to` inclusive, in messages of 4 three-phase records or of 6
// meter records, the last one holding the rest. The readings follow the schedule (the cabinet
// counts as automatic) and start from its stored accumulated energy.
QList<QByteArray> generatePhaseStatistics(const Station &cabinet, const QDateTime &from,
                                          const QDateTime &to,
                                          QRandomGenerator *random = QRandomGenerator::global());
QList<QByteArray> generateMeterStatistics(const Station &cabinet, const QDateTime &from,
                                          const QDateTime &to,
                                          QRandomGenerator *random = QRandomGenerator::global());

// Answers a statistics command of a simulated cabinet: completes the cabinet's phase powers
// (100 each when fewer than three are stored), then computes the readings on a pool thread, so a
// long period never holds up the GUI thread, and hands message k with its index to `deliver`
// on `context`'s thread. The noise comes from a generator seeded with `noiseSeed`. A period that
// does not read, or ends before it starts, gets no reply.
void answerStatistics(QObject *context, const QByteArray &command, Station &cabinet, bool fourLines,
                      quint32 noiseSeed, std::function<void(int index, const QByteArray &message)> deliver);

} // namespace DebugStatistics
