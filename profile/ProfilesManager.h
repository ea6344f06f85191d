#pragma once

#include "profile/DamagedFile.h"
#include "profile/FileManager.h"

#include <QDir>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

struct AccumStatisticsPoint;
struct Station;

// The profile folders, the current profile and the profiles' descriptions.
// A profile is a folder below the profiles root that holds the database file.
class ProfilesManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentProfile READ currentProfile WRITE setCurrentProfile NOTIFY currentProfileChanged)
    Q_PROPERTY(bool canChangeProfile READ canChangeProfile NOTIFY canChangeProfileChanged)
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // Why "profiles.json" could not be read at start (the current profile is "default", no
    // description is known, and the file is not written until it can be read again); empty when
    // it was read or there is none.
    Q_PROPERTY(QString readError READ readError NOTIFY readErrorChanged)

public:
    // The main manager: profile fixes the profile for this run (empty: the stored one).
    ProfilesManager(QString profile, QObject *parent);
    // A temporary manager bound to one profile; it reads no file and lists no profiles.
    explicit ProfilesManager(QString profile);

    QString currentProfile() const;
    void setCurrentProfile(const QString &profile);
    bool canChangeProfile() const { return m_fixedProfile.isEmpty(); }
    QVariantList profiles() const;
    bool loaded() const { return m_loaded; }
    QString readError() const { return m_damagedProfilesFile.readError(); }

    // A description that cannot be stored holds until the program ends (saveFailed says so).
    Q_INVOKABLE void setDescription(const QString &profile, const QString &description);
    Q_INVOKABLE bool addProfile(const QString &profile);
    Q_INVOKABLE bool removeProfile(const QString &profile);
    Q_INVOKABLE bool copyProfile(const QString &profile, const QString &newProfile);
    Q_INVOKABLE bool renameProfile(const QString &profile, const QString &newName);

    // The profile export file (ProfileExport.cpp): a signature, then each of the
    // profile's files as its name and zlib-compressed content, each prefixed by its length.
    Q_INVOKABLE bool exportProfile(const QString &profile, const QString &filePath);
    Q_INVOKABLE bool importProfile(const QUrl &fileUrl, const QString &profile);
    // Why the last import was refused, for the operator; empty after one that succeeded.
    Q_INVOKABLE QString importError() const { return m_importError; }
    // An import file may hold no more entries than this (a profile has four files).
    static constexpr int kMaxImportEntries = 10000;

    // Copies one station with its readings into another listed profile's database,
    // leaving the current profile untouched (StationCopy.cpp).
    bool addStationToProfile(const QString &profile, const Station &station,
                             const QList<AccumStatisticsPoint> &statistics);

    QDir currentProfileDir() const;
    static QString databaseFileName();
    QString settingsFilePath() const;
    QDir profilesRoot() const { return m_profilesRoot.toDir(); }

    // A name that can be one folder below the profiles root and nothing else.
    static bool isValidProfileName(const QString &profile);

    static QStringList scanProfiles(const QDir &root);
    static QStringList profileFiles(const QDir &root, const QString &profile);

signals:
    void currentProfileChanged(QString profile);
    void canChangeProfileChanged();
    void profilesChanged();
    void loadedChanged();
    // "profiles.json" could not be written; message says why.
    void saveFailed(const QString &message);
    // "profiles.json", which could not be read, has been written again.
    void readErrorChanged();

private:
    void rescan();
    bool moveIntoNewProfile(const QString &baseName, const QStringList &files);
    void importLegacyData();
    void loadProfilesFile();
    bool saveProfilesFile();
    bool refuseImport(const QString &reason);
    QString profilesFilePath() const;

    FileManager::Location m_profilesRoot;
    QStringList m_profileNames;
    QHash<QString, QString> m_descriptions;
    QString m_storedProfile;
    QString m_fixedProfile;
    bool m_loaded = false;
    DamagedFile m_damagedProfilesFile;
    QString m_importError;
};
