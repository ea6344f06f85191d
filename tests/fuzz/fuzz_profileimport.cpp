// A profile export file given to the import: it must be refused or imported, within its
// limits, and a refused one leaves nothing behind.
#include "FuzzSupport.h"

#include "profile/ProfilesManager.h"

#include <QDir>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString home = FuzzSupport::dataHome();
    static ProfilesManager profiles(QString(), nullptr);
    const QString path = home + QStringLiteral("/input.dgsm-profile");
    FuzzSupport::writeFile(path, data, size);
    // A new name each run: an imported profile is listed, and a listed name is refused.
    static int run = 0;
    const QString imported = QStringLiteral("imported%1").arg(++run);
    const bool accepted = profiles.importProfile(QUrl::fromLocalFile(path), imported);
    QDir folder(profiles.profilesRoot().filePath(imported));
    if (!accepted && folder.exists())
        qFatal("a refused profile file left a folder behind");
    folder.removeRecursively();
    return 0;
}
