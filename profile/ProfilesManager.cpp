/*
 * Keeps the list of profiles in step with the folders on disk and remembers which profile is in
 * use. Adding, removing, copying and renaming work on the folders first; then rescan() rebuilds
 * m_profileNames from disk and profilesChanged is emitted. Descriptions and the stored choice live
 * apart from the folders, in profiles.json, which the main constructor reads near its end and
 * saveProfilesFile() rewrites in full. A name given at construction overrides the stored choice
 * without replacing it. Paths are built from currentProfile() at each call, so they follow a
 * switch at once.
 */
#include "ProfilesManager.h"

#include "core/OperatorNotices.h"
#include "core/OwnerOnly.h"
#include "profile/PIRUNSettings.h"
#include "storage/PIRUNDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace {

const QString kDefaultProfile = QStringLiteral("default");
const QString kProfilesFile = QStringLiteral("profiles.json");
const QString kSettingsFile = QStringLiteral("settings.json");

FileManager::Location profilesRootLocation()
{
    return {FileManager::Location::GenericData, QStringLiteral("Dravin Skelvar"), QStringLiteral("profiles")};
}

FileManager::Location legacyLocation()
{
    return {FileManager::Location::GenericData, QStringLiteral(".quillon"), QStringLiteral("pirun")};
}

// QDir::filePath() would return an absolute name unchanged; here the name is always appended: "/p"
// and "a" give "/p/a".
QString joinPath(const QDir &dir, const QString &name)
{
    return dir.absolutePath() + QLatin1Char('/') + name;
}

// Copies every file into folder under its own name; an existing target is never overwritten.
// Returns false when any copy failed.
bool copyFilesInto(const QStringList &files, const QDir &folder, bool deleteSources)
{
    bool allCopied = true;
    for (const QString &file : files) {
        const QString target = joinPath(folder, QFileInfo(file).fileName());
        if (QFile::copy(file, target)) {
            // A source goes only after its own copy succeeded, so a failed copy leaves the data
            // where it was.
            if (deleteSources)
                QFile::remove(file);
        } else {
            allCopied = false;
        }
    }
    return allCopied;
}

} // namespace

ProfilesManager::ProfilesManager(QString profile, QObject *parent)
    : QObject(parent)
    , m_profilesRoot(profilesRootLocation())
    , m_fixedProfile(std::move(profile))
    , m_damagedProfilesFile(tr("Файл списка профилей"))
{
    // The order matters: legacy folders must be in place before the scan that lists them. No step
    // before loadProfilesFile() may save, because m_storedProfile is still empty and would replace
    // the stored choice.
    m_profilesRoot.ensureExists();
    importLegacyData();
    rescan();
    if (m_profileNames.isEmpty())
        addProfile(kDefaultProfile);
    loadProfilesFile();
    m_loaded = true;
}

// Leaves out import, scan and load: the main constructor can reach this one through addProfile(),
// and repeating its steps here could start the same chain again.
ProfilesManager::ProfilesManager(QString profile)
    : QObject(nullptr)
    , m_profilesRoot(profilesRootLocation())
    , m_fixedProfile(std::move(profile))
    , m_damagedProfilesFile(tr("Файл списка профилей"))
{
    m_profilesRoot.ensureExists();
}

QString ProfilesManager::currentProfile() const
{
    return m_fixedProfile.isEmpty() ? m_storedProfile : m_fixedProfile;
}

void ProfilesManager::setCurrentProfile(const QString &profile)
{
    if (!m_fixedProfile.isEmpty() || profile == m_storedProfile)
        return;
    if (!isValidProfileName(profile))
        return;
    // Set before the signal, because receivers such as ProfileDatabase ask currentProfileDir() for
    // the new folder.
    m_storedProfile = profile;
    // Receivers run at once, in the order in which they connected: the database, then the settings.
    emit currentProfileChanged(profile);
    saveProfilesFile();
}

QVariantList ProfilesManager::profiles() const
{
    QVariantList result;
    result.reserve(m_profileNames.size());
    for (const QString &name : m_profileNames) {
        QVariantMap entry;
        entry.insert(QStringLiteral("name"), name);
        // A profile without a stored description gets an empty string.
        entry.insert(QStringLiteral("description"), m_descriptions.value(name));
        result.append(entry);
    }
    return result;
}

bool ProfilesManager::isValidProfileName(const QString &profile)
{
    // Names become folder names: nothing may reach outside the profiles root.
    if (profile.isEmpty() || profile == QLatin1String(".") || profile == QLatin1String(".."))
        return false;
    for (const QChar c : profile) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void ProfilesManager::setDescription(const QString &profile, const QString &description)
{
    m_descriptions.insert(profile, description);
    saveProfilesFile();
    emit profilesChanged();
}

bool ProfilesManager::addProfile(const QString &profile)
{
    if (!isValidProfileName(profile) || m_profileNames.contains(profile))
        return false;
    {
        // Opening the database creates the folder and the file at the current schema.
        ProfilesManager temporary(profile);
        // Destruction runs in reverse order, so temporary outlives the two objects built from it,
        // and all three are gone before the rescan.
        PIRUNDatabase database(temporary.currentProfileDir().path());
        PIRUNSettings settings(temporary);
    }
    rescan();
    emit profilesChanged();
    return true;
}

bool ProfilesManager::removeProfile(const QString &profile)
{
    if (profile == currentProfile() || profile.isEmpty() || profile == kDefaultProfile
        || !isValidProfileName(profile))
        return false;
    const QDir root = profilesRoot();
    for (const QString &file : profileFiles(root, profile))
        QFile::remove(file);
    // rmdir() takes only an empty folder, so one that holds files profileFiles() does not match
    // stays.
    if (!root.rmdir(profile))
        return false;
    rescan();
    emit profilesChanged();
    return true;
}

bool ProfilesManager::copyProfile(const QString &profile, const QString &newProfile)
{
    const QDir root = profilesRoot();
    if (!isValidProfileName(newProfile) || newProfile == kDefaultProfile)
        return false;
    if (!profile.isEmpty() && !isValidProfileName(profile))
        return false;
    // Asks the disk, not m_profileNames: a folder without a database is not listed but still
    // occupies the name.
    if (QFileInfo::exists(joinPath(root, newProfile)))
        return false;
    const QString source = profile.isEmpty() ? kDefaultProfile : profile;
    if (!QFileInfo(joinPath(root, source)).isDir())
        return false;

    if (!OwnerOnly::makeFolder(joinPath(root, newProfile)))
        return false;
    const QStringList files = profileFiles(root, source);
    // The target folder did not exist before this call, so removing it after a failure loses
    // nothing older.
    if (!copyFilesInto(files, QDir(joinPath(root, newProfile)), false)) {
        // A partial copy would be a broken profile: take it away again.
        QDir(joinPath(root, newProfile)).removeRecursively();
        return false;
    }
    if (m_descriptions.contains(source)) {
        m_descriptions.insert(newProfile, m_descriptions.value(source));
        saveProfilesFile();
    }
    rescan();
    emit profilesChanged();
    return true;
}

bool ProfilesManager::renameProfile(const QString &profile, const QString &newName)
{
    const QDir root = profilesRoot();
    if (!isValidProfileName(newName) || m_profileNames.contains(newName))
        return false;
    if (!isValidProfileName(profile) || !QFileInfo(joinPath(root, profile)).isDir())
        return false;
    // Renaming the folder in use would leave currentProfile() naming a folder that is gone; the
    // default one is the fallback for a missing or invalid stored name.
    if (profile == currentProfile() || profile == kDefaultProfile)
        return false;
    if (!QDir(root).rename(profile, newName))
        return false;
    if (m_descriptions.contains(profile)) {
        // take() drops the old key, so a later profile of the old name does not inherit the text.
        m_descriptions.insert(newName, m_descriptions.take(profile));
        saveProfilesFile();
    }
    rescan();
    emit profilesChanged();
    return true;
}

QDir ProfilesManager::currentProfileDir() const
{
    return QDir(joinPath(profilesRoot(), currentProfile()));
}

QString ProfilesManager::databaseFileName()
{
    return PIRUNDatabase::fileName();
}

QString ProfilesManager::settingsFilePath() const
{
    return joinPath(currentProfileDir(), kSettingsFile);
}

QStringList ProfilesManager::scanProfiles(const QDir &root)
{
    QStringList names;
    for (const QString &file : FileManager::findFiles(root, {databaseFileName()})) {
        // The folder that holds the database file names the profile: "a/file" gives "a", while a
        // file directly in the root has a single part and is skipped.
        const QStringList parts = file.split(QLatin1Char('/'));
        if (parts.size() < 2)
            continue;
        const QString folder = parts.at(parts.size() - 2);
        if (!folder.isEmpty())
            names.append(folder);
    }
    // The default profile goes first and appears once: b, default, a becomes default, b, a.
    if (names.removeAll(kDefaultProfile) > 0)
        names.prepend(kDefaultProfile);
    return names;
}

QStringList ProfilesManager::profileFiles(const QDir &root, const QString &profile)
{
    const QDir folder(joinPath(root, profile.isEmpty() ? kDefaultProfile : profile));
    QStringList files;
    // The star also matches the -wal and -shm files SQLite keeps beside a database; without the
    // journal a copy could miss committed changes. The results are relative to folder, hence the
    // join.
    for (const QString &file : FileManager::findFiles(folder, {databaseFileName() + QLatin1Char('*'), kSettingsFile}))
        files.append(joinPath(folder, file));
    return files;
}

void ProfilesManager::rescan()
{
    m_profileNames = scanProfiles(profilesRoot());
}

bool ProfilesManager::moveIntoNewProfile(const QString &baseName, const QStringList &files)
{
    const QDir root = profilesRoot();
    QString name = baseName;
    // Finds the first free name: with "default" and "default-1" taken, the files go to
    // "default-2".
    for (int number = 1; QFileInfo::exists(joinPath(root, name)); ++number)
        name = baseName + QLatin1Char('-') + QString::number(number);
    OwnerOnly::makeFolder(joinPath(root, name));
    const QDir folder(joinPath(root, name));
    // This check stands in for the result of makeFolder().
    if (!folder.exists())
        return false;
    return copyFilesInto(files, folder, true);
}

void ProfilesManager::importLegacyData()
{
    m_profilesRoot.ensureExists();
    const QDir legacy = legacyLocation().toDir();
    // cleanPath() resolves the ".." in the text alone: a legacy folder "x/y" gives "x/db", even if
    // "x/y" does not exist.
    const QDir legacyDb(QDir::cleanPath(joinPath(legacy, QStringLiteral("../db"))));

    QStringList databaseFiles;
    for (const QString &file : FileManager::findFiles(legacyDb, {databaseFileName() + QLatin1Char('*')}))
        databaseFiles.append(joinPath(legacyDb, file));
    // Database files here are what triggers the import; moving them deletes them, so once all have
    // moved, later starts return at this point.
    if (databaseFiles.isEmpty())
        return;

    // Appended after the check above, so a settings file alone does not start an import.
    databaseFiles.append(joinPath(legacy, kSettingsFile));
    moveIntoNewProfile(kDefaultProfile, databaseFiles);

    for (const QString &profile : scanProfiles(legacy)) {
        // Legacy folder names are not trusted to be single folder names.
        if (!isValidProfileName(profile))
            continue;
        moveIntoNewProfile(profile, profileFiles(legacy, profile));
        // Succeeds only when everything in the folder has moved; files whose copy failed keep it
        // in place.
        QDir(legacy).rmdir(profile);
    }

    const QString legacyProfiles = joinPath(legacy, kProfilesFile);
    // QFile::copy() refuses an existing target, so a profiles.json already in the new root wins
    // and the legacy one stays.
    if (QFile::copy(legacyProfiles, profilesFilePath()))
        QFile::remove(legacyProfiles);
    QFile::remove(joinPath(legacy, QStringLiteral("pirun.log")));
    QDir().rmdir(legacy.absolutePath());
}

QString ProfilesManager::profilesFilePath() const
{
    return joinPath(profilesRoot(), kProfilesFile);
}

void ProfilesManager::loadProfilesFile()
{
    const QVariantMap map = m_damagedProfilesFile.read(profilesFilePath());
    m_descriptions.clear();
    const QVariantMap descriptions = map.value(QStringLiteral("descriptions")).toMap();
    for (auto it = descriptions.cbegin(); it != descriptions.cend(); ++it)
        m_descriptions.insert(it.key(), it.value().toString());

    // A file without this key, or an empty map, selects the default profile.
    m_storedProfile = map.value(QStringLiteral("profile"), kDefaultProfile).toString();
    // A stored name that could leave the profiles root is not followed.
    if (!isValidProfileName(m_storedProfile))
        m_storedProfile = kDefaultProfile;
    // Sends the effective name, which is the fixed profile if there is one, not the name just
    // loaded.
    emit currentProfileChanged(currentProfile());
}

bool ProfilesManager::saveProfilesFile()
{
    QJsonObject descriptions;
    for (auto it = m_descriptions.cbegin(); it != m_descriptions.cend(); ++it)
        descriptions.insert(it.key(), it.value());
    QJsonObject object;
    // Writes the stored name, not currentProfile(): a run with a fixed profile must not change
    // what the next start opens.
    object.insert(QStringLiteral("profile"), m_storedProfile);
    object.insert(QStringLiteral("descriptions"), descriptions);

    // Taken before the write, which may clear the error; afterwards it could not be told whether
    // readErrorChanged is due.
    const bool wasUnread = !readError().isEmpty();
    QString error;
    if (m_damagedProfilesFile.writeOver(profilesFilePath(), QJsonDocument(object).toJson(QJsonDocument::Indented),
                                        &error)) {
        if (wasUnread)
            emit readErrorChanged();
        return true;
    }
    // The change stays in effect until the program ends; the file keeps its previous content.
    const QString message = tr("Не удалось сохранить список профилей в файл «%1»: %2")
                                .arg(QDir::toNativeSeparators(profilesFilePath()), error);
    OperatorNotices::warn(message);
    emit saveFailed(message);
    return false;
}
