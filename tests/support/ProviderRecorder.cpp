/*
 * Turns a provider's signals into list entries and counters that a test can check afterwards. The
 * constructor makes all the connections: log and traffic signals become phone and text lines,
 * replies and parts keep their id and raw bytes, and events without useful content are counted.
 * Reports queued from another thread land only while the recorder's thread runs its event loop.
 */
#include "ProviderRecorder.h"

#include <algorithm>

namespace TestSupport {

ProviderRecorder::ProviderRecorder(AbstractSMSProvider *provider)
{
    // With this as the context object, Qt drops the connection when the recorder goes, so the
    // captured pointer cannot dangle.
    connect(provider, &AbstractSMSProvider::logInfo, this,
            [this](const QByteArray &phone, const QString &text) { infos.append({phone, text}); });
    connect(provider, &AbstractSMSProvider::logError, this,
            [this](const QByteArray &phone, const QString &text) { errors.append({phone, text}); });
    // The payload is decoded as UTF-8 so it compares as text; invalid bytes become replacement
    // characters and cannot be recovered from the line.
    connect(provider, &AbstractSMSProvider::sent, this,
            [this](const QByteArray &phone, const QByteArray &data) { sent.append({phone, QString::fromUtf8(data)}); });
    connect(provider, &AbstractSMSProvider::received, this, [this](const QByteArray &phone, const QByteArray &data) {
        received.append({phone, QString::fromUtf8(data)});
    });
    connect(provider, &AbstractSMSProvider::timeout, this,
            [this](const QByteArray &phone, const QByteArray &, const QString &text) { timeouts.append({phone, text}); });
    connect(provider, &AbstractSMSProvider::receivedEncoded, this,
            [this](const QByteArray &data) { encoded.append(data); });
    connect(provider, &AbstractSMSProvider::stopped, this, [this] { ++stops; });
    connect(provider, &AbstractSMSProvider::availableChanged, this, [this] { ++availableChanges; });
    connect(provider, &AbstractSMSProvider::messageReplyReceived, this,
            [this](const QUuid &id, const QByteArray &phone, const QByteArray &data) { replies.append({id, phone, data}); });
    connect(provider, &AbstractSMSProvider::messagePartReceived, this,
            [this](const QUuid &id, const QByteArray &phone, const QByteArray &data) { parts.append({id, phone, data}); });
    connect(provider, &AbstractSMSProvider::messageTimeout, this, [this] { ++messageTimeouts; });
    connect(provider, &AbstractSMSProvider::messagePartTimeout, this, [this] { ++partTimeouts; });
}

QStringList ProviderRecorder::texts(const QList<Line> &lines)
{
    QStringList result;
    for (const Line &line : lines)
        result << line.text;
    return result;
}

bool ProviderRecorder::contains(const QList<Line> &lines, const QString &text)
{
    // The whole text must be equal, case included: "OK" does not match a line "OK 1".
    return std::any_of(lines.cbegin(), lines.cend(), [&text](const Line &line) { return line.text == text; });
}

} // namespace TestSupport
