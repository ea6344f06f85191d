/*
 * Runs ATModemSMSProvider over a pseudo-terminal against a scripted modem, and checks both the
 * bytes the modem gets and the signals the provider gives. init() builds the terminal pair and the
 * modem, a test scripts the modem's answers, and startProvider() then creates the provider
 * together with its recorder. The dialogue runs on a worker thread, so a test waits for a command
 * count or a recorded signal before it compares. Tests about one message note the number of
 * commands so far and look just at those that follow. Other tests silence the modem, make it
 * refuse bodies, or stop the provider in mid-run.
 */
#include "ProviderRecorder.h"
#include "PtyPair.h"
#include "PythonCheck.h"
#include "ScriptedAtModem.h"

#include "profile/PIRUNSettings.h"
#include "transport/ATModemSMSProvider.h"
#include "transport/SmsEncodings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using TestSupport::ProviderRecorder;
using TestSupport::ScriptedAtModem;

namespace {

// How long a test waits for the worker thread: generous, since a busy machine slows it;
// a passing test never waits this long.
constexpr int longWait = 15000;

// Short waits so the dialogue runs in milliseconds against the fake modem; the inbox is
// read once at the start of a run unless a test asks for more.
ATModemTimings fastTimings(int inboxIntervalMs = 600000)
{
    // The default interval of 600000 ms is ten minutes, far beyond longWait, so a test that counts
    // commands does not find a second inbox listing among them within one run.
    ATModemTimings t;
    t.probeMs = 300;
    t.commandMs = 1000;
    t.promptMs = 1000;
    t.bodyMs = 1000;
    t.writeMs = 1000;
    t.portRetryMs = 200;
    t.handoverWaitMs = 50;
    t.inboxIntervalMs = inboxIntervalMs;
    return t;
}

// The literal is read as UTF-8 and becomes four hex digits for each UTF-16 unit, high byte first:
// "+7" gives 002B0037.
QByteArray ucs2(const char *text)
{
    return SmsEncodings::encodeUcs2Hex(QString::fromUtf8(text));
}

// A text-mode listing entry as the modem prints it.
QByteArray listingEntry(int index, const char *sender, const char *text)
{
    // Sender and text are UCS-2 hex, the form the modem is switched to by AT+CSCS="UCS2". The
    // final OK is left out, so the caller has to append it after the last entry.
    return "\r\n+CMGL: " + QByteArray::number(index) + ",\"REC UNREAD\",\"" + ucs2(sender) +
           "\",,\"26/12/17,02:00:00+12\"\r\n" + ucs2(text);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so scripted
// answers, counters and queued messages do not leak from one case into the next.
class TestATModemSMSProvider : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void probesAndInitialisesWithExactBytes();
    void textModeSendsUcs2DestinationAndBody();
    void pduModeSendsUnitThatGammuDecodes();
    void pduModeRefusesBodyBeyondOneUnit();
    void autoModeFlipsToPduAfterError();
    void autoModeGivesUpAfterTwoErrors();
    void inboxEntriesBecomeReplies_data();
    void inboxEntriesBecomeReplies();
    void silentModemMakesProviderUnavailableUntilItAnswers();
    void failedMessageGoesOutAfterReconnection();
    void messageLostToSilenceGoesOutAfterReconnection();
    void stopDuringPortSearchEndsWorker();
    void destructionDuringLongExchange();
    void passwordNeverTraced_data();
    void passwordNeverTraced();

private:
    void startProvider(int method, const ATModemTimings &timings = fastTimings());
    bool waitAvailable(int timeoutMs = longWait);
    QList<QByteArray> commandsFrom(int first) const;

    // Declared in the order of their dependence: modem and provider use the two ends of pair, and
    // recorder is built on the provider's raw pointer. Default destruction would therefore run in
    // the same order as cleanup().
    std::unique_ptr<TestSupport::PtyPair> pair;
    std::unique_ptr<ScriptedAtModem> modem;
    std::unique_ptr<ATModemSMSProvider> provider;
    std::unique_ptr<ProviderRecorder> recorder;
};

// A failed check here makes Qt Test pass over the test function, which is why the tests use pair
// and modem without looking for null.
void TestATModemSMSProvider::init()
{
    pair = std::make_unique<TestSupport::PtyPair>();
    QVERIFY2(pair->isReady(), "socat could not make a pty pair");
    modem = std::make_unique<ScriptedAtModem>(pair->peerPath());
    QVERIFY(modem->open());
}

// Goes backwards through the order of construction, so the terminal and the modem still exist
// while the provider shuts down. Tests that have already destroyed the provider need no special
// case, since reset() on an empty unique_ptr does nothing.
void TestATModemSMSProvider::cleanup()
{
    recorder.reset();
    provider.reset();
    modem.reset();
    pair.reset();
}

// Construction alone sets the worker going; there is no separate start call. Answers or silence
// that the first dialogue is to meet must therefore be scripted before this. The queue starts
// empty, messages are handed over at 50 ms intervals and a response may take a minute.
void TestATModemSMSProvider::startProvider(int method, const ATModemTimings &timings)
{
    provider = std::make_unique<ATModemSMSProvider>(50, 60000, pair->devicePath(), method,
                                                    std::vector<AbstractSMSProvider::Message>(), timings);
    recorder = std::make_unique<ProviderRecorder>(provider.get());
}

// Keeps the event loop running while it polls, and returns false on a time-out instead of failing,
// so the caller has to check the result. The first inbox listing may still lie ahead when this
// returns true.
bool TestATModemSMSProvider::waitAvailable(int timeoutMs)
{
    return QTest::qWaitFor([this] { return provider->isAvailable(); }, timeoutMs);
}

// Meant for a count taken from commands().size() before an action: the slice then begins with the
// first command that the action caused.
QList<QByteArray> TestATModemSMSProvider::commandsFrom(int first) const
{
    return modem->commands().mid(first);
}

void TestATModemSMSProvider::probesAndInitialisesWithExactBytes()
{
    // The short interval brings a second listing. Once that is seen, the exchange around the first
    // one is over, which gives the later check for a missing AT+CMGD its meaning.
    startProvider(PIRUNSettings::AtMethodText, fastTimings(300));
    QTRY_VERIFY_WITH_TIMEOUT(modem->countCommands("AT+CMGL") >= 2, longWait);
    // AT+CMGL="ALL" with its carriage return is 14 bytes long, so the cut falls right behind the
    // first listing command and leaves out what later polls add.
    QCOMPARE(modem->received().left(modem->received().indexOf("AT+CMGL") + 14),
             QByteArray("AT\r"
                        "AT+CPMS=\"ME\",\"SM\",\"ME\"\r"
                        "AT+CMGF=1\r"
                        "AT+CNMI=0,0,0,0,0\r"
                        "AT+CSCS=\"UCS2\"\r"
                        "AT+CMGF=1\r"
                        "AT+CSCS=\"UCS2\"\r"
                        "AT+CMGL=\"ALL\"\r"));
    QVERIFY(provider->isAvailable());
    QCOMPARE(provider->name(), QStringLiteral("ATModem (%1)").arg(pair->devicePath()));
    // Empty listings are never followed by a deletion.
    QCOMPARE(modem->countCommands("AT+CMGD"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 1, longWait);
}

void TestATModemSMSProvider::textModeSendsUcs2DestinationAndBody()
{
    startProvider(PIRUNSettings::AtMethodText);
    QVERIFY(waitAvailable());
    // The listing made at the start has to be over before the commands are counted; otherwise it
    // could land in the slice and spoil the count of three below.
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands("AT+CMGL"), 1, longWait);
    const int first = modem->commands().size();

    provider->send("+7 (916) 123-45-67", "1234", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    // The signal gives the number as the caller wrote it and the command without the password. The
    // normalised number and the "1234 " prefix show up just in what the modem receives.
    QCOMPARE(recorder->sent.first().phone, QByteArray("+7 (916) 123-45-67"));
    QCOMPARE(recorder->sent.first().text, QStringLiteral("GETSTATUS"));
    QVERIFY(recorder->hasInfo(QStringLiteral("Отправка SMS \"GETSTATUS\"")));

    const QList<QByteArray> commands = commandsFrom(first);
    // One text-mode send takes three steps: choose the format, name the destination, then give the
    // body after the prompt.
    QCOMPARE(commands.size(), 3);
    QCOMPARE(commands.at(0), QByteArray("AT+CMGF=1\r"));
    QVERIFY(commands.at(1).startsWith("AT+CMGS=\"") && commands.at(1).endsWith("\"\r"));
    QVERIFY(commands.at(2).endsWith(ScriptedAtModem::CtrlZ));
    // AT+CMGS=" takes 9 characters in front and the closing quote with the carriage return takes 2
    // behind, hence the 11 subtracted from the size.
    const QByteArray destination = commands.at(1).mid(9, commands.at(1).size() - 11);
    const QByteArray body = commands.at(2).chopped(1);

    // Python's own UTF-16BE codec does the decoding, so a mistake in SmsEncodings cannot cancel
    // itself out by being made in both directions.
    const QJsonValue decoded = TestSupport::runPythonCheck(
        QStringLiteral("import json,sys\n"
                       "v=json.load(sys.stdin)['v']\n"
                       "print(json.dumps({'v':[bytes.fromhex(h).decode('utf-16-be') for h in v]}))\n"),
        QJsonArray{QString::fromLatin1(destination), QString::fromLatin1(body)});
    QVERIFY2(decoded.isArray(), "python3 could not decode");
    QCOMPARE(decoded.toArray().at(0).toString(), QStringLiteral("+79161234567"));
    QCOMPARE(decoded.toArray().at(1).toString(), QStringLiteral("1234 GETSTATUS"));
}

void TestATModemSMSProvider::pduModeSendsUnitThatGammuDecodes()
{
    startProvider(PIRUNSettings::AtMethodPDU);
    QVERIFY(waitAvailable());
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands("AT+CMGL"), 1, longWait);
    const int first = modem->commands().size();

    provider->send("+7 916 123-45-67", "1234", "SETMODE AUTO");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QVERIFY(recorder->hasInfo(QStringLiteral("Отправка SMS \"SETMODE AUTO\"")));

    const QList<QByteArray> commands = commandsFrom(first);
    QCOMPARE(commands.size(), 3);
    QCOMPARE(commands.at(0), QByteArray("AT+CMGF=0\r"));
    QVERIFY(commands.at(1).startsWith("AT+CMGS=") && commands.at(1).endsWith('\r'));
    // AT+CMGS= is 8 characters long and the number after it has no quotes in this mode. Text that
    // is no number would give 0 and fail the comparison below.
    const int announcedOctets = commands.at(1).mid(8).chopped(1).toInt();
    const QByteArray unit = commands.at(2).chopped(1);
    // The leading 00 is an empty service centre field, which the announced length leaves out. A
    // unit of 60 hex digits would thus be announced as (60 - 2) / 2 = 29 octets.
    QVERIFY(unit.startsWith("00"));
    QCOMPARE(announcedOctets, (unit.size() - 2) / 2);

    const QJsonValue decoded = TestSupport::runPythonCheck(
        QStringLiteral("import json,sys,binascii,gammu\n"
                       "d=gammu.DecodePDU(binascii.unhexlify(json.load(sys.stdin)['v']),SMSC=True)\n"
                       "print(json.dumps({'v':{'number':d['Number'],'text':d['Text'],'type':d['Type']}}))\n"),
        QString::fromLatin1(unit));
    // Without the gammu module the test is skipped and not failed; the checks of the command bytes
    // above have already run by then.
    if (decoded.isUndefined())
        QSKIP("python3-gammu is not usable here");
    QCOMPARE(decoded.toObject().value(QStringLiteral("type")).toString(), QStringLiteral("Submit"));
    QCOMPARE(decoded.toObject().value(QStringLiteral("number")).toString(), QStringLiteral("+79161234567"));
    QCOMPARE(decoded.toObject().value(QStringLiteral("text")).toString(), QStringLiteral("1234 SETMODE AUTO"));
}

void TestATModemSMSProvider::pduModeRefusesBodyBeyondOneUnit()
{
    startProvider(PIRUNSettings::AtMethodPDU);
    QVERIFY(waitAvailable());
    // With "1234 " in front the body would come to 189 characters, well past the 160 that the
    // error names. The error text quotes the command alone, without the password.
    const QByteArray command(184, 'X');
    const QString error =
        QStringLiteral("Отправка SMS '%1' не удалась, текст длиннее 160 символов").arg(QString::fromLatin1(command));
    provider->send("+79161234567", "1234", command);
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasError(error), longWait);
    // It fails once and for good: it ends as timed out, and leaves the queue without being
    // handed over again (the send interval is 50 ms, the response time-out a minute).
    QTRY_VERIFY_WITH_TIMEOUT(provider->queue().empty(), longWait);
    QCOMPARE(recorder->errors.size(), 1);
    QCOMPARE(recorder->timeouts.size(), 1);
    QCOMPARE(recorder->timeouts.at(0).phone, QByteArray("+79161234567"));
    // Nothing corrupt went out and the modem stays in use.
    QCOMPARE(modem->countCommands("AT+CMGS"), 0);
    QVERIFY(provider->isAvailable());
    // An ordinary message afterwards shows that the refused one neither blocks the queue nor costs
    // the connection.
    provider->send("+79161234567", "1234", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QCOMPARE(recorder->errors.size(), 1);
}

void TestATModemSMSProvider::autoModeFlipsToPduAfterError()
{
    // The count of 1 limits this answer to the first body; the next one gets the modem's normal
    // confirmation.
    modem->respondToBody("\r\n+CMS ERROR: 500\r\n", 1);
    startProvider(PIRUNSettings::AtMethodAuto);
    QVERIFY(waitAvailable());
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands("AT+CMGL"), 1, longWait);
    const int first = modem->commands().size();

    provider->send("+79161234567", "1234", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QVERIFY(recorder->hasInfo(QStringLiteral("Автоматическая смена режима отправки SMS на STRICT")));
    // The change of mode is reported as information. As the second try succeeds, the caller hears
    // of no error at all.
    QVERIFY(recorder->errors.isEmpty());

    QList<QByteArray> commands = commandsFrom(first);
    // Two dialogues of three commands each: entries 0 to 2 are the refused text-mode try and 3 to
    // 5 the PDU try, so the switch of format is found at index 3.
    QCOMPARE(commands.size(), 6);
    QCOMPARE(commands.at(0), QByteArray("AT+CMGF=1\r"));
    QCOMPARE(commands.at(3), QByteArray("AT+CMGF=0\r"));

    // The run keeps the method that worked.
    const int second = modem->commands().size();
    provider->send("+79161234567", "1234", "GETCONFIG");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 2, longWait);
    commands = commandsFrom(second);
    QCOMPARE(commands.size(), 3);
    QCOMPARE(commands.at(0), QByteArray("AT+CMGF=0\r"));
}

void TestATModemSMSProvider::autoModeGivesUpAfterTwoErrors()
{
    // Two refusals use up both modes, text first and then PDU, so the message fails in this run
    // and needs a new one.
    modem->respondToBody("\r\nERROR\r\n", 2);
    startProvider(PIRUNSettings::AtMethodAuto);
    QVERIFY(waitAvailable());
    // The carriage return belongs to the pattern: it keeps the bare probe apart from the longer
    // AT+ commands. A count above this one later proves that the modem was searched for again.
    const int probes = modem->countCommands("AT\r");

    provider->send("+79161234567", "1234", "GETSTATUS");
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasError(QStringLiteral("Отправка SMS 'GETSTATUS' не удалась, нет подтверждения отправки")), longWait);
    QVERIFY(recorder->hasInfo(QStringLiteral("Автоматическая смена режима отправки SMS на STRICT")));
    // A new run starts again in text mode and the message goes out.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QVERIFY(modem->countCommands("AT\r") > probes);
    const QList<QByteArray> commands = modem->commands();
    // Searching from the back finds the last body, and the distance to crend() less one turns that
    // into a forward index: with 10 commands and the body second from last, 9 - 1 = 8. If there
    // were no body the index would be -1, and value() would then return an empty array and fail
    // the comparison.
    const qsizetype lastBody = std::distance(
        std::find_if(commands.crbegin(), commands.crend(),
                     [](const QByteArray &c) { return c.endsWith(ScriptedAtModem::CtrlZ); }),
        commands.crend()) - 1;
    QCOMPARE(commands.value(lastBody - 2), QByteArray("AT+CMGF=1\r"));
    // PDU mode was chosen just once, for the second refused try; the new run did not carry it
    // over.
    QCOMPARE(modem->countCommands("AT+CMGF=0"), 1);
}

void TestATModemSMSProvider::inboxEntriesBecomeReplies_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");

    // A row fills either reply or error, and the test picks its branch by whether reply is empty.
    QTest::newRow("reply of the station")
        << QByteArray(listingEntry(3, "+79161234567", "md:A\nc1:ON") + ScriptedAtModem::Ok)
        << QStringLiteral("md:A\nc1:ON") << QString();
    // Sender and text are plain characters here and not UCS-2 hex, so the entry cannot be decoded.
    // The error has to quote it whole, because the deletion that follows removes it from the
    // modem.
    QTest::newRow("unreadable entry is logged before the inbox is cleared")
        << QByteArray("\r\n+CMGL: 4,\"REC UNREAD\",\"+79161234567\",,\"26/12/17\"\r\nplain text" +
                      ScriptedAtModem::Ok)
        << QString()
        << QStringLiteral("Не удалось прочитать SMS из памяти модема: "
                          "+CMGL: 4,\"REC UNREAD\",\"+79161234567\",,\"26/12/17\"\r\nplain text");
}

void TestATModemSMSProvider::inboxEntriesBecomeReplies()
{
    QFETCH(QByteArray, listing);
    QFETCH(QString, reply);
    QFETCH(QString, error);

    startProvider(PIRUNSettings::AtMethodText, fastTimings(200));
    QVERIFY(waitAvailable());
    provider->send("+7 916 123-45-67", "1234", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);

    const int first = modem->commands().size();
    modem->respond("AT+CMGL", listing, 1);
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands("AT+CMGD"), 1, longWait);
    const QList<QByteArray> commands = commandsFrom(first);
    const int listed = int(commands.indexOf("AT+CMGL=\"ALL\"\r"));
    QVERIFY(listed >= 0);
    // The deletion must be the very next command after the listing, with no other exchange between
    // reading the inbox and clearing it.
    QCOMPARE(commands.value(listed + 1), QByteArray("AT+CMGD=0,1\r"));

    if (!reply.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(recorder->hasInfo(QStringLiteral("Получено SMS \"%1\"").arg(reply)), longWait);
        QCOMPARE(recorder->received.size(), 1);
        // The phone is the one decoded from the listing, without the spaces that were used in
        // send().
        QCOMPARE(recorder->received.first().phone, QByteArray("+79161234567"));
        QCOMPARE(recorder->received.first().text, reply);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(recorder->hasError(error), longWait);
        QVERIFY(recorder->received.isEmpty());
    }
    QVERIFY(provider->isAvailable());
}

void TestATModemSMSProvider::silentModemMakesProviderUnavailableUntilItAnswers()
{
    // Nothing is being sent in this test, so the inbox poll is what runs into the silence. With
    // the default interval of ten minutes the error would not come within longWait.
    startProvider(PIRUNSettings::AtMethodText, fastTimings(200));
    QVERIFY(waitAvailable());

    // The change to available must have been recorded before the modem goes quiet; the second
    // change is then surely the loss.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 1, longWait);
    modem->setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasError(QStringLiteral("Не удается получить доступ к модему")), longWait);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 2, longWait);
    QVERIFY(!provider->isAvailable());
    // The error concerns the modem and not a message, so its phone is empty.
    QCOMPARE(recorder->errors.first().phone, QByteArray());
    // The worker searches again and again while the modem keeps quiet.
    const int probes = modem->countCommands("AT\r");
    QTRY_VERIFY_WITH_TIMEOUT(modem->countCommands("AT\r") >= probes + 2, longWait);
    // Searches that fail one after another do not announce the unavailable state again.
    QCOMPARE(recorder->availableChanges, 2);

    modem->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 3, longWait);
    QVERIFY(provider->isAvailable());
    QCOMPARE(provider->name(), QStringLiteral("ATModem (%1)").arg(pair->devicePath()));
}

void TestATModemSMSProvider::failedMessageGoesOutAfterReconnection()
{
    // An OK follows the error line in the same answer. The send must still count as failed, so the
    // error may not be overruled by what comes after it.
    modem->respondToBody("\r\n+CMS ERROR: 38\r\n\r\nOK\r\n", 1);
    startProvider(PIRUNSettings::AtMethodText);
    QVERIFY(waitAvailable());
    const int probes = modem->countCommands("AT\r");

    provider->send("+79161234567", "1234", "GETSTATUS");
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasError(QStringLiteral("Отправка SMS 'GETSTATUS' не удалась, нет подтверждения отправки")), longWait);
    // The failed run ends; the next run finds the modem again and the message goes out.
    QTRY_VERIFY_WITH_TIMEOUT(modem->countCommands("AT\r") > probes, longWait);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QCOMPARE(recorder->sent.first().text, QStringLiteral("GETSTATUS"));
    // The same body reached the modem twice, once refused and once confirmed, while the caller
    // gets a single sent signal.
    QCOMPARE(modem->countCommands(SmsEncodings::encodeUcs2Hex(QStringLiteral("1234 GETSTATUS"))), 2);
    QVERIFY(provider->isAvailable());
}

void TestATModemSMSProvider::messageLostToSilenceGoesOutAfterReconnection()
{
    startProvider(PIRUNSettings::AtMethodText);
    QVERIFY(waitAvailable());
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands("AT+CMGL"), 1, longWait);

    // The silence begins after the start dialogue and its listing, so it is the send that meets
    // it. The error then speaks of a missing answer, and not of a missing confirmation as it does
    // after a refusal.
    modem->setSilent(true);
    provider->send("+79161234567", "1234", "GETSTATUS");
    QTRY_VERIFY_WITH_TIMEOUT(recorder->hasError(QStringLiteral("Отправка SMS 'GETSTATUS' не удалась, нет ответа от модема")), longWait);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 2, longWait);
    QVERIFY(!provider->isAvailable());
    const int probes = modem->countCommands("AT\r");
    QTRY_VERIFY_WITH_TIMEOUT(modem->countCommands("AT\r") > probes, longWait);
    // The message is neither reported as sent nor dropped while the search goes on; it waits for
    // the next run that finds the modem.
    QVERIFY(recorder->sent.isEmpty());

    modem->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 3, longWait);
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QCOMPARE(recorder->sent.first().text, QStringLiteral("GETSTATUS"));
}

void TestATModemSMSProvider::stopDuringPortSearchEndsWorker()
{
    modem->setSilent(true);
    ATModemTimings timings = fastTimings();
    // The long pause after the first fruitless probe gives stop() a wide gap to fall into.
    timings.portRetryMs = 5000;
    startProvider(PIRUNSettings::AtMethodText, timings);
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands("AT\r"), 1, longWait);
    // The name holds a port only once a modem has been found; until then the brackets stay empty.
    QCOMPARE(provider->name(), QStringLiteral("ATModem ()"));

    provider->stop();
    // Compared without waiting, so stopped has to be delivered before stop() returns.
    QCOMPARE(recorder->stops, 1);
    // The run ends during its pause between searches and is not restarted.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->availableChanges, 1, longWait);
    QTest::qWait(300);
    QCOMPARE(modem->countCommands("AT\r"), 1);
    QVERIFY(!provider->isAvailable());
    provider.reset();
    // Destroying a provider that was already stopped must not give the signal a second time.
    QCOMPARE(recorder->stops, 1);
}

void TestATModemSMSProvider::destructionDuringLongExchange()
{
    modem->respondToBody(QByteArray()); // the confirmation never comes
    ATModemTimings timings = fastTimings();
    // With a minute allowed for the confirmation, the worker is still in the middle of the
    // exchange when the provider is destroyed.
    timings.bodyMs = 60000;
    startProvider(PIRUNSettings::AtMethodText, timings);
    QVERIFY(waitAvailable());
    provider->send("+79161234567", "1234", "GETSTATUS");
    QTRY_COMPARE_WITH_TIMEOUT(modem->countCommands(SmsEncodings::encodeUcs2Hex(QStringLiteral("1234 GETSTATUS"))), 1, longWait);

    provider.reset();
    // The cut exchange is reported to nobody.
    QCoreApplication::processEvents();
    // Signals still queued for this thread have been delivered by now, so empty lists mean that
    // none was given.
    QVERIFY(recorder->sent.isEmpty());
    QVERIFY(recorder->errors.isEmpty());
}

namespace {
// Qt calls the message handler on the thread that logs, so the worker and the test thread may both
// append to the list; the mutex guards it. Both are at file scope because the handler is a plain
// function without a context pointer.
QMutex tracedMutex;
QStringList traced;
void collectTrace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker locker(&tracedMutex);
    traced.append(message);
}
} // namespace

// The modes carry the password in different forms: as UCS-2 hex in a text-mode body, and packed
// inside the unit in PDU mode.
void TestATModemSMSProvider::passwordNeverTraced_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("text") << int(PIRUNSettings::AtMethodText);
    QTest::newRow("pdu") << int(PIRUNSettings::AtMethodPDU);
}

void TestATModemSMSProvider::passwordNeverTraced()
{
    QFETCH(int, method);
    const QByteArray password = "Zq7x";
    qputenv("DRAVIN_AT_DEBUG", "1");
    modem->setEcho(true); // the modem repeats the body it gets
    traced.clear();
    // Installed before the provider exists, so the lines of its very first exchange are caught
    // too.
    const QtMessageHandler previous = qInstallMessageHandler(collectTrace);
    startProvider(method);
    // The result is kept and checked after the handler and the environment are restored, since a
    // failing QVERIFY leaves the function at once.
    const bool available = waitAvailable();
    // The last argument is the text to show in place of the command. The body sent to the modem
    // still holds the real one.
    provider->send("+79161234567", password, "SETSMSPWD Nw99", 1, QStringLiteral("SETSMSPWD ***"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder->sent.size(), 1, longWait);
    QVERIFY(recorder->hasInfo(QStringLiteral("Отправка SMS \"SETSMSPWD ***\"")));
    provider.reset();
    qInstallMessageHandler(previous);
    qunsetenv("DRAVIN_AT_DEBUG");
    QVERIFY(available);

    const QList<QByteArray> commands = modem->commands();
    const auto body = std::find_if(commands.cbegin(), commands.cend(),
                                   [](const QByteArray &c) { return c.endsWith(ScriptedAtModem::CtrlZ); });
    QVERIFY(body != commands.cend());
    const QByteArray unit = body->chopped(1);
    QMutexLocker locker(&tracedMutex);
    // Makes sure that tracing was really on; with an empty list the loop below would pass without
    // testing a thing.
    QVERIFY(traced.size() > 10);
    QVERIFY(traced.filter(QStringLiteral("SETSMSPWD ***")).size() >= 2);
    for (const QString &line : std::as_const(traced)) {
        QVERIFY2(!line.contains(QString::fromLatin1(password)), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("Nw99")), qPrintable(line));
        QVERIFY2(!line.contains(QString::fromLatin1(SmsEncodings::encodeUcs2Hex(QString::fromLatin1(password)))),
                 qPrintable(line));
        // The whole body is searched for as well, because in PDU mode the password has no readable
        // form of its own that could be looked up in a line.
        QVERIFY2(!line.contains(QString::fromLatin1(unit)), qPrintable(line));
    }
    for (const ProviderRecorder::Line &line : std::as_const(recorder->infos))
        QVERIFY(!line.text.contains(QString::fromLatin1(password)) && !line.text.contains(QStringLiteral("Nw99")));
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included here, after the
// class.
QTEST_GUILESS_MAIN(TestATModemSMSProvider)
#include "tst_atmodemsmsprovider.moc"
