#pragma once

#include "transport/AbstractSMSProvider.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

// The input as bytes, without copying.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// An application object for the timers and signals of the code under test; the parsers'
// warnings about bad input are expected by the thousand and are not printed.
inline void setUp(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

// A data home of its own (XDG_DATA_HOME), made once, for targets that read profile files.
inline QString dataHome()
{
    static QTemporaryDir home;
    static const bool set = qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    Q_UNUSED(set);
    return home.path();
}

// Writes the input to a file, as the program would find it.
inline void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char *>(data), qint64(size));
}

// A transport that sends nothing, for synchronisation objects that only receive.
class SilentProvider : public AbstractSMSProvider
{
public:
    // modemType 0 is GSM, 1 LoRa.
    explicit SilentProvider(int modemType) : AbstractSMSProvider(1000000, modemType, 3, 1000, {}) {}
    QString name() const override { return QStringLiteral("fuzz"); }

protected:
    void transmitMessage(Message &) override {}
};

} // namespace FuzzSupport

// Every target sets up the same way.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::setUp(argc, argv);
    return 0;
}
