#pragma once

#include "transport/AbstractSMSProvider.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace TestSupport {

// Records what a transport reports, on the thread that makes the recorder: what the worker
// emits from its own thread arrives queued, in the order it was emitted, so reading the
// record never races the worker. Availability is recorded as it changes, so a short loss
// cannot slip between two looks at isAvailable().
class ProviderRecorder : public QObject
{
    Q_OBJECT
public:
    struct Line
    {
        QByteArray phone;
        QString text;
    };
    struct Report
    {
        QUuid id;
        QByteArray phone;
        QByteArray data;
    };

    explicit ProviderRecorder(AbstractSMSProvider *provider);

    bool hasInfo(const QString &text) const { return contains(infos, text); }
    bool hasError(const QString &text) const { return contains(errors, text); }
    static QStringList texts(const QList<Line> &lines);

    // For the rest of the program.
    QList<Line> infos;
    QList<Line> errors;
    QList<Line> sent;
    QList<Line> received;
    QList<Line> timeouts;
    QList<QByteArray> encoded;
    int stops = 0;
    // Every announcement of the availability: a serial transport makes one when it has found
    // its modem and one when a run ends.
    int availableChanges = 0;
    // The worker's reports.
    QList<Report> replies;
    QList<Report> parts;
    int messageTimeouts = 0;
    int partTimeouts = 0;

private:
    static bool contains(const QList<Line> &lines, const QString &text);
};

} // namespace TestSupport
