#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// Two connected pseudo-terminals made by socat: the code under test opens devicePath()
// as if it were a modem's serial port, the test's fake device answers on peerPath().
// socat stays up while either side closes and reopens its end; it ends with the pair.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isReady() const { return m_ready; }
    QString devicePath() const;
    QString peerPath() const;

    // Ends socat, so both links vanish and the ends opened on them hang up, as when
    // an adapter is pulled out; start() brings a new pair up under the same paths.
    void stop();
    bool start();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ready = false;
};

} // namespace TestSupport
