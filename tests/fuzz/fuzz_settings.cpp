// A profile's settings.json, as the settings load it (also from an imported profile), and
// the waits the transports compute from the values.
#include "FuzzSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "transport/AbstractSMSProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    static const bool homeSet = qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    static ProfilesManager profiles(QStringLiteral("fuzz"));
    static PIRUNSettings settings(profiles, nullptr);
    static const bool folderMade = QDir().mkpath(profiles.currentProfileDir().path());
    Q_UNUSED(homeSet);
    Q_UNUSED(folderMade);
    {
        QFile file(profiles.settingsFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the settings file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    settings.changeProfile();
    settings.loraRadioConfig().timeOnAir(255);
    AbstractSMSProvider::secondsToMs(settings.smsResponseTimeoutSeconds());
    return 0;
}
