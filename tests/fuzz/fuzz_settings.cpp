// A profile's settings.json, as the settings load it (also from an imported profile), and
// the waits the transports compute from the values.
#include "FuzzSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "transport/AbstractSMSProvider.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString home = FuzzSupport::dataHome();
    static ProfilesManager profiles(QStringLiteral("fuzz"));
    static PIRUNSettings settings(profiles, nullptr);
    static const bool folderMade = QDir().mkpath(profiles.currentProfileDir().path());
    Q_UNUSED(folderMade);
    FuzzSupport::writeFile(profiles.settingsFilePath(), data, size);
    settings.changeProfile();
    settings.loraRadioConfig().timeOnAir(255);
    AbstractSMSProvider::secondsToMs(settings.smsResponseTimeoutSeconds());
    return 0;
}
