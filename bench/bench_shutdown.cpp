// How quickly the workers end when told to: a retired or destroyed transport must not hold
// up a settings change or the program's exit, whatever its worker was waiting for. Each
// figure is the time from stop() or destruction until the worker is gone, against the wait
// it cut short (targets: LoRa and AT destruction under 2 s, batcher destruction under 5 s).
#include "FakeLoRaModem.h"
#include "PtyPair.h"
#include "ScriptedAtModem.h"

#include "core/Batcher.h"
#include "transport/ATModemSMSProvider.h"
#include "transport/LoRaSMSProvider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using TestSupport::FakeLoRaModem;
using TestSupport::PtyPair;
using TestSupport::ScriptedAtModem;

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

template <typename Object>
double destructionMs(std::unique_ptr<Object> &object)
{
    QElapsedTimer timer;
    timer.start();
    object.reset();
    return timer.nsecsElapsed() / 1e6;
}

void print(const char *figure, double ms, double cutShortMs)
{
    std::printf("%s: %.1f ms (ratio %.3f to the %.0f ms wait it cuts short)\n", figure, ms, ms / cutShortMs,
                cutShortMs);
}

void loraDuringPortSearch()
{
    QTemporaryDir dir;
    auto provider = std::make_unique<LoRaSMSProvider>(50, TestSupport::fastLoRaRadio(),
                                                      dir.filePath(QStringLiteral("no-such-port")));
    QThread::msleep(100); // into the pause between searches
    print("LoRa provider destroyed during its port search", destructionMs(provider), 5000);
}

void loraDuringReplyWait()
{
    PtyPair pty;
    FakeLoRaModem modem(pty.peerPath());
    auto provider = std::make_unique<LoRaSMSProvider>(50, TestSupport::fastLoRaRadio(), pty.devicePath());
    if (!waitFor([&] { return provider->isAvailable(); }))
        return;
    provider->send("0030", QByteArray(), "GETSTATUS"); // the cabinet never answers
    if (!waitFor([&] { return modem.transmitted().size() == 1; }))
        return;
    QThread::msleep(100); // into the reply wait
    print("LoRa provider destroyed during a reply wait", destructionMs(provider), 2100);
}

void atDuringPortSearch()
{
    PtyPair pty;
    ScriptedAtModem modem(pty.peerPath());
    modem.open();
    modem.setSilent(true);
    ATModemTimings timings;
    timings.probeMs = 300;
    auto provider = std::make_unique<ATModemSMSProvider>(50, 60000, pty.devicePath(), 0,
                                                         AbstractSMSProvider::Queue(), timings);
    if (!waitFor([&] { return modem.countCommands("AT\r") == 1; }))
        return;
    QThread::msleep(400); // past the probe, into the pause between searches
    print("AT provider destroyed during its port search", destructionMs(provider), timings.portRetryMs);
}

void atDuringLongExchange()
{
    PtyPair pty;
    ScriptedAtModem modem(pty.peerPath());
    modem.open();
    modem.respondToBody(QByteArray()); // the confirmation never comes
    ATModemTimings timings;
    timings.probeMs = 300;
    timings.handoverWaitMs = 50;
    auto provider = std::make_unique<ATModemSMSProvider>(50, 60000, pty.devicePath(), 0,
                                                         AbstractSMSProvider::Queue(), timings);
    if (!waitFor([&] { return provider->isAvailable(); }))
        return;
    provider->send("+79161234567", "1234", "GETSTATUS");
    if (!waitFor([&] { return modem.countCommands("AT+CMGS") == 1; }))
        return;
    QThread::msleep(100); // into the wait for the confirmation
    print("AT provider destroyed during a long exchange", destructionMs(provider), timings.bodyMs);
}

void batcherWithPendingItems()
{
    int flushed = 0;
    auto batcher = std::make_unique<Batcher<int>>(60000, [&flushed](const std::vector<int> &batch) {
        flushed += int(batch.size());
    });
    batcher->add(7);
    batcher->add(8);
    print("batcher destroyed with pending items", destructionMs(batcher), 60000);
    if (flushed != 2)
        std::printf("batcher lost items: %d of 2 flushed\n", flushed);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    loraDuringPortSearch();
    loraDuringReplyWait();
    atDuringPortSearch();
    atDuringLongExchange();
    batcherWithPendingItems();
    return 0;
}
