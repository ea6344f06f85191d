// A profile export file given to the import: it must be refused or imported, within its
// limits, and a refused one leaves nothing behind.
#include "FuzzSupport.h"

#include "profile/ProfilesManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::setUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    static const bool homeSet = qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    static ProfilesManager profiles(QString(), nullptr);
    Q_UNUSED(homeSet);
    const QString path = home.filePath(QStringLiteral("input.dgsm-profile"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the input file");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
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
