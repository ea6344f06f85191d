// Address normalisation runs for every message sent or received, once per queued message or
// station it is matched against. Prints the cost per call next to a plain string copy.
#include "core/Station.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

template<typename Function>
double nanosecondsPerCall(int calls, Function function)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        function(i);
    return double(timer.nsecsElapsed()) / calls;
}

} // namespace

int main()
{
    constexpr int calls = 1000000;
    QStringList phones;
    for (int i = 0; i < 1000; ++i)
        phones.append(QStringLiteral("+7 (900) %1-%2-%3").arg(100 + i % 900).arg(i % 100, 2, 10, QLatin1Char('0')).arg(i % 97, 2, 10, QLatin1Char('0')));
    qsizetype sink = 0;

    const double copy = nanosecondsPerCall(calls, [&](int i) {
        QString text = phones[i % phones.size()];
        text.detach();
        sink += text.size();
    });
    const double gsm = nanosecondsPerCall(calls, [&](int i) { sink += normalizePhone(phones[i % phones.size()], 0).size(); });
    const double lora = nanosecondsPerCall(calls, [&](int i) { sink += normalizePhone(phones[i % phones.size()], 1).size(); });
    const double equal = nanosecondsPerCall(calls, [&](int i) {
        sink += phonesEqual(0, phones[i % phones.size()], phones[(i + 1) % phones.size()]);
    });

    std::printf("normalizePhone GSM: %.1f ns/call (ratio %.2f to string copy)\n", gsm, gsm / copy);
    std::printf("normalizePhone LoRa: %.1f ns/call (ratio %.2f to string copy)\n", lora, lora / copy);
    std::printf("phonesEqual GSM: %.1f ns/call (ratio %.2f to string copy)\n", equal, equal / copy);
    return sink == 0 ? 1 : 0;
}
