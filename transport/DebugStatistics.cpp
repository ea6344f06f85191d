/*
 * Turns a statistics request into invented hourly readings. answerStatistics() parses the period,
 * fills in missing phase powers on the caller's cabinet and hands a snapshot to a pool thread,
 * where one of the two generators runs. Both generators walk the period hour by hour, ask the
 * schedule for the line states, raise running counters and pass binary records to ReadingBatcher,
 * which packs them into prefixed Base64 messages. The finished list returns through a
 * QFutureWatcher, whose handler delivers the messages in order.
 */
#include "transport/DebugStatistics.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent>

#include <cmath>

namespace DebugStatistics {

namespace {

constexpr int phaseRecordsPerMessage = 4;
constexpr int meterRecordsPerMessage = 6;
constexpr qint64 hourSecs = 3600;

// A counter as the record carries it: cut toward zero, kept to 32 bits.
quint32 counterField(double value)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // up as 0 along with negative values.
    if (!(value > 0))
        return 0;
    // The remainder wraps the counter at 32 bits, so 4294967297.0 becomes 1. Without it,
    // converting a double too large for the integer type would be undefined.
    return quint32(qint64(std::fmod(std::trunc(value), 4294967296.0)));
}

double uniform(QRandomGenerator *random)
{
    // The value is at least 0 and below 1, so the noise can raise a counter but never lower it.
    return random->generateDouble();
}

// Collects records into messages of `perMessage` records each, the last one holding the rest.
class ReadingBatcher
{
public:
    ReadingBatcher(const char *prefix, int perMessage)
        : m_prefix(prefix), m_perMessage(perMessage) {}

    void add(const QByteArray &record)
    {
        m_batch += record;
        if (++m_count == m_perMessage)
            flush();
    }
    QList<QByteArray> finish()
    {
        // Sends the incomplete last batch. When the record count is an exact multiple of the batch
        // size, flush() finds nothing and adds no empty message.
        flush();
        return m_messages;
    }

private:
    void flush()
    {
        if (m_count == 0)
            return;
        // Records are joined as raw bytes and encoded together; encoding each one separately could
        // put padding in the middle of the text.
        m_messages << (QByteArray(m_prefix) + m_batch.toBase64());
        m_batch.clear();
        m_count = 0;
    }

    const char *m_prefix;
    int m_perMessage;
    int m_count = 0;
    QByteArray m_batch;
    QList<QByteArray> m_messages;
};

Station automaticCopy(const Station &cabinet)
{
    // The mode is changed on a copy, so generating readings leaves the simulated cabinet's own
    // mode untouched.
    Station copy = cabinet;
    copy.status.mode = StationEnums::Mode::Auto;
    return copy;
}

double powerOf(const Station &cabinet, int phase)
{
    // The generators can be called with fewer than three stored powers; a missing phase counts as
    // 0 instead of being read past the end of the list.
    return phase < cabinet.status.currentPower.size() ? cabinet.status.currentPower.at(phase) : 0.0;
}

double powerSum(const Station &cabinet)
{
    return powerOf(cabinet, 0) + powerOf(cabinet, 1) + powerOf(cabinet, 2);
}

} // namespace

int levelPercent(int state)
{
    switch (static_cast<StationEnums::State>(state)) {
    case StationEnums::State::On: return 100;
    case StationEnums::State::Power50: return 50;
    case StationEnums::State::Power60: return 60;
    case StationEnums::State::Power70: return 70;
    case StationEnums::State::Power80: return 80;
    case StationEnums::State::Power90: return 90;
    case StationEnums::State::Power0: return 1;
    default: return 0;
    }
}

QByteArray appendUInt32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

std::optional<Period> parseStatisticsPeriod(const QByteArray &command)
{
    // Each capture runs up to the next space and so includes the closing semicolon, which the date
    // format below expects. The pattern also needs a space after the T2 value.
    static const QRegularExpression re(QStringLiteral("T1=([^ ]+) T2=([^ ]+) "));
    const QRegularExpressionMatch match = re.match(QString::fromUtf8(command));
    qDebug() << "GETSTAT match:" << match;
    if (!match.hasMatch())
        return std::nullopt;
    const auto readUtc = [](const QString &text) {
        const QDateTime written = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy;HH:mm;"));
        // The written date and time are relabelled as UTC without shifting them, so 10:00 in the
        // command means 10:00 UTC whatever the local time zone is.
        return written.isValid() ? QDateTime(written.date(), written.time(), Qt::UTC) : QDateTime();
    };
    Period period{readUtc(match.captured(1)), readUtc(match.captured(2))};
    qDebug() << "Start date:" << period.from;
    qDebug() << "End date:" << period.to;
    if (!period.from.isValid() || !period.to.isValid())
        return std::nullopt;
    return period;
}

QList<QByteArray> generatePhaseStatistics(const Station &cabinet, const QDateTime &from,
                                          const QDateTime &to, QRandomGenerator *random)
{
    const Station copy = automaticCopy(cabinet);
    const double total = powerSum(copy);
    const double accumulated = copy.status.accumulatedPower.value_or(0.0);
    double counters[3];
    // Splits the stored energy in proportion to the phase powers: 600 over powers of 100, 200 and
    // 300 starts the counters at 100, 200 and 300. A total of 0 would divide by zero, so the
    // counters then start at 0.
    for (int phase = 0; phase < 3; ++phase)
        counters[phase] = total > 0 ? accumulated * powerOf(copy, phase) / total : 0.0;

    ReadingBatcher batcher("GETSTAT ", phaseRecordsPerMessage);
    // Both ends are included, so a period of exactly three hours gives four records. An end before
    // the start gives none, and then no message either.
    for (QDateTime t = from; t <= to; t = t.addSecs(hourSecs)) {
        const QList<StationEnums::State> lines = scheduledStateAt(copy, t).relayState;
        for (int phase = 0; phase < 3 && phase < lines.size(); ++phase) {
            const double x = powerOf(copy, phase) * levelPercent(int(lines.at(phase))) / 100.0;
            // A phase of 200 with its line at 50 per cent adds 100 plus less than 1 of noise. A
            // line that is off adds nothing.
            counters[phase] += x + uniform(random) * x / 100.0;
        }
        // A record is 16 bytes: the time in seconds, then the three counters.
        QByteArray record = appendUInt32(quint32(t.toSecsSinceEpoch()));
        for (double counter : counters)
            record += appendUInt32(counterField(counter));
        batcher.add(record);
    }
    return batcher.finish();
}

QList<QByteArray> generateMeterStatistics(const Station &cabinet, const QDateTime &from,
                                          const QDateTime &to, QRandomGenerator *random)
{
    const Station copy = automaticCopy(cabinet);
    const double total = powerSum(copy);
    double counter = copy.status.accumulatedPower.value_or(0.0);

    ReadingBatcher batcher("GSM206 ", meterRecordsPerMessage);
    for (QDateTime t = from; t <= to; t = t.addSecs(hourSecs)) {
        const QList<StationEnums::State> lines = scheduledStateAt(copy, t).relayState;
        if (!lines.isEmpty()) {
            // One meter covers the whole cabinet, so the first line's level is applied to the sum
            // of all three phase powers.
            const int level = levelPercent(int(lines.first()));
            // The noise is drawn on the whole power, also while the line is off.
            counter += total * level / 100.0 + uniform(random) * total / 100.0;
        }
        // The counter is divided by ten only for the record; the running value keeps its full
        // precision. A record is 8 bytes, time and counter.
        batcher.add(appendUInt32(quint32(t.toSecsSinceEpoch())) + appendUInt32(counterField(counter / 10.0)));
    }
    return batcher.finish();
}

void answerStatistics(QObject *context, const QByteArray &command, Station &cabinet, bool fourLines,
                      quint32 noiseSeed, std::function<void(int index, const QByteArray &message)> deliver)
{
    const std::optional<Period> period = parseStatisticsPeriod(command);
    if (!period)
        return;
    // This writes to the caller's cabinet, so later requests for it find the same powers.
    if (cabinet.status.currentPower.size() < 3)
        cabinet.status.currentPower = {100.0, 100.0, 100.0};

    // The pool thread works on this copy, because the caller may change the cabinet while the
    // readings are being computed.
    const Station snapshot = cabinet;
    // The context is both parent and receiver: if it is destroyed first, the watcher goes with it
    // and nothing is delivered.
    auto *watcher = new QFutureWatcher<QList<QByteArray>>(context);
    QObject::connect(watcher, &QFutureWatcher<QList<QByteArray>>::finished, context,
                     [watcher, deliver = std::move(deliver)]() {
                         const QList<QByteArray> messages = watcher->result();
                         for (int k = 0; k < messages.size(); ++k)
                             deliver(k, messages.at(k));
                         watcher->deleteLater();
                     });
    // The future is set after the connection is made, so a quick computation cannot finish
    // unnoticed.
    watcher->setFuture(QtConcurrent::run([snapshot, period = *period, fourLines, noiseSeed]() {
        // The task owns its generator, since a seeded QRandomGenerator must not be shared between
        // threads. The same seed and input repeat the same noise.
        QRandomGenerator random(noiseSeed);
        return fourLines ? generatePhaseStatistics(snapshot, period.from, period.to, &random)
                         : generateMeterStatistics(snapshot, period.from, period.to, &random);
    }));
}

} // namespace DebugStatistics
