/*
 * Carries a signal out of the restricted handler context in two steps: handle() writes one byte to
 * the first socket, then the notifier on the second runs readPending() from the event loop, where
 * emitting is allowed. The static handler has no object to work with, so it finds the socket
 * through writeSocket.
 */
#include "core/TerminationSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Where the handler writes; -1 while no instance is installed.
volatile sig_atomic_t writeSocket = -1;
} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_sockets) != 0) {
        qWarning("Termination signals cannot be caught: no socket pair (%s)", strerror(errno));
        m_sockets[0] = m_sockets[1] = -1;
        return;
    }
    // A full socket must never block the handler.
    ::fcntl(m_sockets[0], F_SETFL, ::fcntl(m_sockets[0], F_GETFL) | O_NONBLOCK);
    // Set before sigaction(), so that even the first signal caught finds a socket to write to.
    writeSocket = m_sockets[0];
    m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    ::sigaction(SIGINT, &action, &m_previousInt);
}

TerminationSignals::~TerminationSignals()
{
    // Without a socket pair the constructor returned before installing handlers, so there is
    // nothing to restore.
    if (m_sockets[0] < 0)
        return;
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    writeSocket = -1;
    delete m_notifier;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void TerminationSignals::handle(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeSocket >= 0 && ::write(writeSocket, &number, 1) < 0) {
        // Nothing can be done about it inside a handler; the signal is lost.
    }
    errno = savedErrno;
}

void TerminationSignals::readPending()
{
    // Takes one byte per activation; bytes still waiting keep the socket readable and activate the
    // notifier again.
    unsigned char number = 0;
    if (::read(m_sockets[1], &number, 1) == 1)
        emit received(number);
}
