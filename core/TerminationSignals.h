#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a logout, a shutdown, Ctrl+C) into a Qt signal on the thread that
// made this object, so that the program can end as it does when its window closes instead of
// at once. The C handler only writes the signal's number into a socket pair, which a socket
// notifier reads. One instance at a time; its destruction puts the previous handlers back.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    static void handle(int signal);
    void readPending();

    int m_sockets[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previousTerm = {};
    struct sigaction m_previousInt = {};
};
