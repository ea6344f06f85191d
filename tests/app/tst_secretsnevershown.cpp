#include "FakeLoRaModem.h"
#include "PtyPair.h"
#include "ScriptedAtModem.h"
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "app/LogOutput.h"
#include "core/RuntimePermissionsManager.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfileDatabase.h"
#include "profile/ProfilesManager.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"
#include "transport/SmsEncodings.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int longWait = 20000;
const QString secret = QStringLiteral("s3cr3t");

// The fake modem answers at once: a short listen finds its pace, and the reply that never
// comes is given up sooner, still with room for a busy machine.
LoRaTimings quickLoRa()
{
    LoRaTimings timings;
    timings.paceWindowMs = 300;
    timings.answerMarginMs = 1000;
    return timings;
}

// Every message while it lives: kept for the test, then written as the program writes it
// (the console and the log file).
class MessageRecorder
{
public:
    MessageRecorder()
    {
        {
            QMutexLocker lock(&mutex);
            recorded.clear();
        }
        previous = qInstallMessageHandler(&MessageRecorder::handle);
    }
    ~MessageRecorder() { qInstallMessageHandler(previous); }
    static QStringList messages()
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&mutex);
            recorded << message;
        }
        messageHandler(type, context, message);
    }
    static inline QMutex mutex;
    static inline QStringList recorded;
    QtMessageHandler previous = nullptr;
};

// A standard stream (the program's log lines go to standard output) goes into a file while
// this lives; afterwards the file's content is passed on, so nothing is hidden from the run.
class StreamCapture
{
public:
    StreamCapture(FILE *stream, const QString &path) : stream(stream), path(path)
    {
        std::fflush(stream);
        saved = ::dup(::fileno(stream));
        const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, ::fileno(stream));
        ::close(file);
    }
    ~StreamCapture()
    {
        std::fflush(stream);
        ::dup2(saved, ::fileno(stream));
        ::close(saved);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            std::fwrite(content.constData(), 1, size_t(content.size()), stream);
            std::fflush(stream);
        }
    }

private:
    FILE *stream;
    QString path;
    int saved = -1;
};

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A new cabinet password goes on the wire and nowhere else: not into the system log, the
// log file, the console (standard output and error) or the transports' traces, whichever transport carries it, and
// also not when the modem manager gives up unanswered messages (retired transport, shutdown).
class TestSecretsNeverShown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void passwordChangeShowsOnlyOnTheWire_data();
    void passwordChangeShowsOnlyOnTheWire();

private:
    QTemporaryDir m_logDir;
};

void TestSecretsNeverShown::initTestCase()
{
    QVERIFY(m_logDir.isValid());
    LogOutput::setLogFilePath(m_logDir.filePath(QStringLiteral("dravin.log")));
}

void TestSecretsNeverShown::passwordChangeShowsOnlyOnTheWire_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("simulated") << QStringLiteral("simulated");
    QTest::newRow("GSM pty") << QStringLiteral("gsm");
    QTest::newRow("LoRa pty") << QStringLiteral("lora");
}

void TestSecretsNeverShown::passwordChangeShowsOnlyOnTheWire()
{
    QFETCH(QString, transport);
    const bool simulated = transport == QLatin1String("simulated");
    const bool lora = transport == QLatin1String("lora");
    const QString logFile = LogOutput::logFilePath();
    QFile::remove(logFile);
    const QString stdoutFile = m_logDir.filePath(QStringLiteral("stdout-") + transport);
    const QString stderrFile = m_logDir.filePath(QStringLiteral("stderr-") + transport);

    TestSupport::ScopedDataHome home;
    TestSupport::PtyPair pty;
    QVERIFY(pty.isReady());
    std::unique_ptr<TestSupport::ScriptedAtModem> gsmModem;
    std::unique_ptr<TestSupport::FakeLoRaModem> loraModem;
    QString databasePath;
    {
        StreamCapture captureOut(stdout, stdoutFile);
        StreamCapture captureErr(stderr, stderrFile);
        MessageRecorder recorder;

        ProfilesManager profiles(QString(), nullptr);
        ProfileDatabase database(profiles);
        databasePath = database.path();
        PIRUNSettings settings(profiles, nullptr);
        settings.setSmsSendIntervalMSec(50);
        settings.setLoraSendIntervalMSec(50);
        settings.setGsmEnabled(!lora);
        settings.setLoraEnabled(lora);
        settings.setGsmSmsMethod(PIRUNSettings::AtMethodText);
        if (lora) {
            settings.setLoraConfig(TestSupport::fastLoRaRadio().toVariant());
            settings.setLoraPort(pty.devicePath());
            loraModem = std::make_unique<TestSupport::FakeLoRaModem>(pty.peerPath());
            QVERIFY(loraModem->isOpen());
        } else if (!simulated) {
            settings.setGsmPort(pty.devicePath());
            gsmModem = std::make_unique<TestSupport::ScriptedAtModem>(pty.peerPath());
            QVERIFY(gsmModem->open());
        }
        Station record;
        record.name = QStringLiteral("Шкаф 1");
        record.phone = lora ? QStringLiteral("0030") : QStringLiteral("+79161234567");
        // A LoRa station without a password: its payload travels unencrypted, so the wire shows it.
        record.password = lora ? QString() : QStringLiteral("1234");
        record.modemType = lora ? StationEnums::Type::LoRa : StationEnums::Type::GSM;
        QVERIFY(database.addStation(record));

        RuntimePermissionsManager permissions;
        PIRUNLogListModel logModel(database, nullptr);
        auto modems = std::make_unique<ModemManager>(&permissions, &settings, simulated, quickLoRa(), nullptr);
        auto list = std::make_unique<StationsListModel>(permissions, database, settings, *modems, logModel, profiles,
                                                        nullptr);
        StationObject *station = list->getStationObject(record.phone);
        QVERIFY(station);
        // Attached to its transport, which is ready.
        QTRY_VERIFY_WITH_TIMEOUT(station->enabled(), longWait);
        TestSupport::SqliteProbe probe(databasePath);
        const auto storedLog = [&] {
            QStringList lines;
            for (const QVariantList &row : probe.rows(QStringLiteral("SELECT message FROM SystemLog")))
                lines << row.value(0).toString();
            return lines.join(QLatin1Char('\n'));
        };

        // On the wire: the command as it is.
        const auto wireShows = [&](const QString &text) {
            if (lora)
                return loraModem->transmitted().contains("0030;" + text.toUtf8());
            if (gsmModem)
                return gsmModem->received().contains(SmsEncodings::encodeUcs2Hex(text));
            const AbstractSMSProvider::Queue queue = modems->getQueue();
            return std::any_of(queue.begin(), queue.end(), [&](const AbstractSMSProvider::Message &message) {
                return message.data.contains(text.toUtf8());
            });
        };
        station->setPasswordRemote(secret);
        QTRY_VERIFY_WITH_TIMEOUT(wireShows(QStringLiteral("SETSMSPWD ") + secret), longWait);
        if (lora) {
            // Its reply never comes: the error line names the command.
            QTRY_VERIFY_WITH_TIMEOUT(storedLog().contains(QStringLiteral("Не получилось дождаться ответа")), longWait);
        }

        // A second change waits in the queue when the transport is replaced: reported as cancelled.
        station->setPasswordRemote(secret);
        if (lora)
            settings.setLoraConfig(TestSupport::fastLoRaRadio().toVariant());
        else
            settings.setGsmSmsMethod(PIRUNSettings::AtMethodPDU);
        const QString cancelled = QStringLiteral("Команда отменена при смене модема");
        QTRY_VERIFY_WITH_TIMEOUT(storedLog().contains(cancelled), longWait);

        // A third one is still queued at shutdown: the log output keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(station->enabled(), longWait);
        station->setPasswordRemote(secret);
        QTRY_VERIFY_WITH_TIMEOUT(!modems->getQueue().empty(), longWait);
        list.reset();
        modems.reset();
        logModel.drainPending();

        const QString stored = storedLog();
        QVERIFY2(!stored.contains(secret), qPrintable(stored));
        QVERIFY2(stored.contains(QStringLiteral("SETSMSPWD ***")), qPrintable(stored));
        const QStringList traced = MessageRecorder::messages();
        QVERIFY(!traced.filter(QStringLiteral("Dropping the unanswered message")).isEmpty());
        for (const QString &line : traced)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    const QByteArray written = fileContent(logFile);
    QVERIFY(written.contains("Dropping the unanswered message"));
    QVERIFY(written.contains("SETSMSPWD ***"));
    QVERIFY2(!written.contains(secret.toUtf8()), written.constData());
    const QByteArray console = fileContent(stdoutFile) + fileContent(stderrFile);
    QVERIFY(console.contains("Dropping the unanswered message"));
    QVERIFY2(!console.contains(secret.toUtf8()), console.constData());
}

int main(int argc, char *argv[])
{
    // Every transport traces what it writes and reads.
    qputenv("DRAVIN_AT_DEBUG", "1");
    qputenv("DRAVIN_LORA_DEBUG", "1");
    QCoreApplication app(argc, argv);
    TestSecretsNeverShown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretsnevershown.moc"
