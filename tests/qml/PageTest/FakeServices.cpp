#include "FakeServices.h"

#include <QTime>

// ---- FakeApplicationManager ----

FakeApplicationManager::FakeApplicationManager(FakeProfilesManager &profiles, QObject *parent)
    : QObject(parent)
    , m_profiles(profiles)
{
}

// Leaves the referenced profiles manager alone; it has its own reset().
void FakeApplicationManager::reset()
{
    m_log.clear();
    setProperty("databaseError", QString());
    setProperty("refusedStations", 0);
}

// With refusedStations at 2 the page gets leaveQuestion(2, false) and the profile stays; at 0 the
// name goes to setCurrentProfile, which logs it again and may still ignore it.
void FakeApplicationManager::changeProfile(const QString &profile)
{
    m_log.record(QStringLiteral("changeProfile"), {profile});
    if (m_refusedStations > 0)
        emit leaveQuestion(m_refusedStations, false);
    else
        m_profiles.setCurrentProfile(profile);
}

bool FakeApplicationManager::mayClose()
{
    m_log.record(QStringLiteral("mayClose"));
    if (m_refusedStations == 0)
        return true;
    // The true flag tells a refused close from a refused profile change. Answering starts no
    // second attempt, because answerLeaveQuestion only records.
    emit leaveQuestion(m_refusedStations, true);
    return false;
}

// ---- FakeProfilesManager ----

FakeProfilesManager::FakeProfilesManager(QObject *parent)
    : QObject(parent)
{
    // Gives m_profiles its "default" entry, which the member declaration lacks. No one can be
    // connected yet, so the signals go unheard.
    reset();
}

// The name is not looked up in m_profiles, so a test can select a profile that is not listed.
void FakeProfilesManager::setCurrentProfile(const QString &profile)
{
    m_log.record(QStringLiteral("setCurrentProfile"), {profile});
    if (!m_canChangeProfile || profile == m_currentProfile)
        return;
    m_currentProfile = profile;
    emit currentProfileChanged(profile);
}

void FakeProfilesManager::reset()
{
    // Assigned directly, because setCurrentProfile would ignore the change while canChangeProfile
    // is false. The signal therefore fires even if "default" was already current.
    m_currentProfile = QStringLiteral("default");
    emit currentProfileChanged(m_currentProfile);
    setProperty("canChangeProfile", true);
    setProperty("profiles", QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("default")},
                                                     {QStringLiteral("description"), QString()}}});
    setProperty("loaded", true);
    setProperty("results", QVariantMap());
    setProperty("readError", QString());
    // Cleared last, to drop calls that handlers of the signals above may have recorded.
    m_log.clear();
}

// A missing key counts as true, so operations succeed unless a test forces a failure. A true entry
// does not override the callers' other checks: addProfile still refuses a name that exists.
bool FakeProfilesManager::result(const char *operation) const
{
    return m_results.value(QString::fromLatin1(operation), true).toBool();
}

// Compares names exactly, including case, and returns the first match or -1.
int FakeProfilesManager::indexOf(const QString &profile) const
{
    for (int i = 0; i < m_profiles.size(); ++i) {
        if (m_profiles.at(i).toMap().value(QStringLiteral("name")).toString() == profile)
            return i;
    }
    return -1;
}

// Does not check for duplicates; callers do that first. Appending to the member in place bypasses
// the property write, so the signal is emitted by hand.
void FakeProfilesManager::addEntry(const QString &profile, const QString &description)
{
    m_profiles.append(QVariantMap{{QStringLiteral("name"), profile}, {QStringLiteral("description"), description}});
    emit profilesChanged();
}

// Has no return value and does not consult `results`; an unknown name is logged and otherwise
// ignored.
void FakeProfilesManager::setDescription(const QString &profile, const QString &description)
{
    m_log.record(QStringLiteral("setDescription"), {profile, description});
    const int index = indexOf(profile);
    if (index < 0)
        return;
    // toMap() returns a copy, so the edited entry must be stored back into the list.
    QVariantMap entry = m_profiles.at(index).toMap();
    entry.insert(QStringLiteral("description"), description);
    m_profiles[index] = entry;
    emit profilesChanged();
}

bool FakeProfilesManager::addProfile(const QString &profile)
{
    m_log.record(QStringLiteral("addProfile"), {profile});
    if (!result("addProfile") || indexOf(profile) >= 0)
        return false;
    addEntry(profile, QString());
    return true;
}

// Refusing the current profile keeps m_currentProfile from naming an entry that was just removed.
bool FakeProfilesManager::removeProfile(const QString &profile)
{
    m_log.record(QStringLiteral("removeProfile"), {profile});
    const int index = indexOf(profile);
    if (!result("removeProfile") || index < 0 || profile == m_currentProfile || profile == QLatin1String("default"))
        return false;
    m_profiles.removeAt(index);
    emit profilesChanged();
    return true;
}

// "default" is refused as a target even if a test has replaced `profiles` with a list that lacks
// it. The copy takes over the source's description.
bool FakeProfilesManager::copyProfile(const QString &profile, const QString &newProfile)
{
    m_log.record(QStringLiteral("copyProfile"), {profile, newProfile});
    const int index = indexOf(profile);
    if (!result("copyProfile") || index < 0 || indexOf(newProfile) >= 0 || newProfile == QLatin1String("default"))
        return false;
    addEntry(newProfile, m_profiles.at(index).toMap().value(QStringLiteral("description")).toString());
    return true;
}

// Edits the entry in place, keeping its position and description. Renaming a profile to its own
// name fails, since indexOf(newName) finds the profile itself.
bool FakeProfilesManager::renameProfile(const QString &profile, const QString &newName)
{
    m_log.record(QStringLiteral("renameProfile"), {profile, newName});
    const int index = indexOf(profile);
    if (!result("renameProfile") || index < 0 || profile == m_currentProfile || profile == QLatin1String("default")
        || indexOf(newName) >= 0)
        return false;
    QVariantMap entry = m_profiles.at(index).toMap();
    entry.insert(QStringLiteral("name"), newName);
    m_profiles[index] = entry;
    emit profilesChanged();
    return true;
}

// Writes no file; the path only reaches the log.
bool FakeProfilesManager::exportProfile(const QString &profile, const QString &filePath)
{
    m_log.record(QStringLiteral("exportProfile"), {profile, filePath});
    return result("exportProfile") && indexOf(profile) >= 0;
}

// The file is not opened, so the new entry has an empty description. importError() reads its own
// key in `results` and does not depend on the outcome here.
bool FakeProfilesManager::importProfile(const QUrl &fileUrl, const QString &profile)
{
    m_log.record(QStringLiteral("importProfile"), {fileUrl, profile});
    if (!result("importProfile") || indexOf(profile) >= 0)
        return false;
    addEntry(profile, QString());
    return true;
}

// ---- FakeLogListModel ----

FakeLogListModel::FakeLogListModel(QObject *parent)
    : FakeListModel({QStringLiteral("phone"), QStringLiteral("stationName"), QStringLiteral("type"),
                     QStringLiteral("message"), QStringLiteral("time"), QStringLiteral("seen")},
                    parent, {QStringLiteral("seen")})
{
}

// saveResult is the only state added to the base model, so it is all that is left to restore.
void FakeLogListModel::reset()
{
    FakeListModel::reset();
    setProperty("saveResult", true);
}

// The time is the clock's at the call, so a test cannot expect a fixed value. Each new row starts
// unseen.
void FakeLogListModel::logMessage(const QString &type, const QString &phone, const QString &station,
                                  const QString &message)
{
    log()->record(QStringLiteral("logMessage"), {type, phone, station, message});
    append({{QStringLiteral("phone"), phone},
            {QStringLiteral("stationName"), station},
            {QStringLiteral("type"), type},
            {QStringLiteral("message"), message},
            {QStringLiteral("time"), QDateTime::currentDateTime()},
            {QStringLiteral("seen"), false}});
}

// Nothing is written; the outcome is whatever the test put in saveResult.
bool FakeLogListModel::saveToFile(const QUrl &fileUrl, int format)
{
    log()->record(QStringLiteral("saveToFile"), {fileUrl, format});
    return m_saveResult;
}

// For one phone with an unseen "error", a seen "alert" and an unseen row of another type, the
// result is 1. The query itself is not recorded.
int FakeLogListModel::unseenAlertsCountForPhone(const QString &phone) const
{
    int count = 0;
    for (const QVariantMap &entry : rowList()) {
        const QString type = entry.value(QStringLiteral("type")).toString();
        if (entry.value(QStringLiteral("phone")).toString() == phone && !entry.value(QStringLiteral("seen")).toBool()
            && (type == QLatin1String("error") || type == QLatin1String("alert")))
            ++count;
    }
    return count;
}

// Reports success unconditionally; saveResult applies to saveToFile only.
bool FakeLogListModel::clearLog()
{
    log()->record(QStringLiteral("clearLog"));
    clear();
    return true;
}

// Marks rows of every type, not just alerts. No unseen alert remains for the phone, hence the
// constant 0 in the signal, which is sent even if no row matched.
void FakeLogListModel::seenForPhone(const QString &phone)
{
    log()->record(QStringLiteral("seenForPhone"), {phone});
    for (int i = 0; i < rowCount(); ++i) {
        if (row(i).value(QStringLiteral("phone")).toString() == phone)
            setValue(i, QStringLiteral("seen"), true);
    }
    emit unseenAlertCountChanged(phone, 0);
}

// ---- FakeModemManager ----

FakeModemManager::FakeModemManager(QObject *parent)
    : QObject(parent)
{
}

// Properties are paired on shared signals, so namesChanged can fire twice, the first time while
// loraModemName still has its old value.
void FakeModemManager::reset()
{
    setProperty("gsmModemName", QString());
    setProperty("loraModemName", QString());
    setProperty("gsmModemAvailable", false);
    setProperty("loraModemAvailable", false);
    setProperty("comPorts", QStringList());
    setProperty("simCards", QStringList());
    m_log.clear();
}

// Probes no hardware; the answer is the list a test wrote to comPorts.
QStringList FakeModemManager::getAvailableComPorts()
{
    m_log.record(QStringLiteral("getAvailableComPorts"));
    return m_comPorts;
}

QStringList FakeModemManager::getAvailableAndroidSIMCards()
{
    m_log.record(QStringLiteral("getAvailableAndroidSIMCards"));
    return m_simCards;
}

// ---- FakeScheduleListModel ----

FakeScheduleListModel::FakeScheduleListModel(QObject *parent)
    : FakeListModel({QStringLiteral("type"), QStringLiteral("offset"), QStringLiteral("status"),
                     QStringLiteral("todayActivation"), QStringLiteral("tomorrowActivation"),
                     QStringLiteral("nextActivation"), QStringLiteral("offsetTime")},
                    parent)
{
    // Relays count changes as pointsChanged. changePoint keeps the number of rows and so emits the
    // signal itself.
    connect(this, &FakeListModel::countChanged, this, &FakeScheduleListModel::pointsChanged);
}

// Logged under the property's name rather than the setter's. There is no equality check, so
// writing the same list notifies again.
void FakeScheduleListModel::setStations(const QStringList &stations)
{
    log()->record(QStringLiteral("stations"), {stations});
    m_stations = stations;
    emit stationsChanged();
}

// Builds a new list on each read, without the three activation roles; editing the result does not
// alter the rows.
QVariantList FakeScheduleListModel::points() const
{
    QVariantList list;
    for (const QVariantMap &entry : rowList()) {
        list.append(QVariantMap{{QStringLiteral("type"), entry.value(QStringLiteral("type"))},
                                {QStringLiteral("offset"), entry.value(QStringLiteral("offset"))},
                                {QStringLiteral("offsetTime"), entry.value(QStringLiteral("offsetTime"))},
                                {QStringLiteral("status"), entry.value(QStringLiteral("status"))}});
    }
    return list;
}

// The three members are assigned directly because their properties share stationsChanged: one
// signal announces them when all are already reset. Clearing the log last drops what its handlers
// record.
void FakeScheduleListModel::reset()
{
    FakeListModel::reset();
    m_stations.clear();
    m_relayCount = 0;
    m_dimmingEnabled = 0;
    emit stationsChanged();
    log()->clear();
}

// Computes nothing; the activation roles keep what the test put in the rows.
void FakeScheduleListModel::updateModel()
{
    log()->record(QStringLiteral("updateModel"));
}

// The sign survives only in `offset`. For -5400000 ms the magnitude is 5400000 and offsetTime is
// 01:30. From 86400000 ms, a full day, offsetTime is an invalid QTime, because addMSecs would wrap
// round to 00:00.
QVariantMap FakeScheduleListModel::point(int type, int offsetMs, const QVariantList &status)
{
    const int magnitude = std::abs(offsetMs);
    return {{QStringLiteral("type"), type},
            {QStringLiteral("offset"), offsetMs},
            {QStringLiteral("status"), status},
            {QStringLiteral("offsetTime"), magnitude < 24 * 3600 * 1000 ? QTime(0, 0).addMSecs(magnitude) : QTime()}};
}

// Appends at the end without sorting by offset.
void FakeScheduleListModel::addPoint(int type, int offsetMs, const QVariantList &status)
{
    log()->record(QStringLiteral("addPoint"), {type, offsetMs, status});
    append(point(type, offsetMs, status));
}

void FakeScheduleListModel::changePoint(int index, int type, int offsetMs, const QVariantList &status)
{
    log()->record(QStringLiteral("changePoint"), {index, type, offsetMs, status});
    if (index < 0 || index >= rowCount())
        return;
    const QVariantMap changed = point(type, offsetMs, status);
    // Only the four keys from point() are written, so the activation roles keep their values. The
    // row mixes old and new values until the loop ends, which is why pointsChanged comes after it.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        setValue(index, it.key(), it.value());
    emit pointsChanged();
}

// An index out of range, such as -1, is logged but removes nothing.
void FakeScheduleListModel::removePoint(int index)
{
    log()->record(QStringLiteral("removePoint"), {index});
    if (index >= 0 && index < rowCount())
        removeRowAt(index);
}

// ---- FakeMassControlHelper ----

FakeMassControlHelper::FakeMassControlHelper(QObject *parent)
    : QObject(parent)
{
}

void FakeMassControlHelper::setStations(const QStringList &stations)
{
    m_log.record(QStringLiteral("stations"), {stations});
    m_stations = stations;
    // Both flags are lowered before stationsChanged, so its handlers do not see edits made for the
    // previous stations. The mode and status values stay.
    setProperty("modeModified", false);
    setProperty("statusModified", false);
    emit stationsChanged();
}

void FakeMassControlHelper::reset()
{
    m_stations.clear();
    m_dimmingEnabled = false;
    emit stationsChanged();
    // Goes through the property, as setMode would add a log entry and set modeModified.
    setProperty("mode", 2);
    setProperty("status", QVariantList());
    setProperty("timezones", QVariantList());
    setProperty("modeModified", false);
    setProperty("statusModified", false);
    setProperty("timezoneModified", false);
    m_log.clear();
}

// From the start value 2, setMode(2) is only logged, while setMode(1) stores 1, emits modeChanged
// and then raises modeModified.
void FakeMassControlHelper::setMode(int mode)
{
    m_log.record(QStringLiteral("setMode"), {mode});
    if (mode == m_mode)
        return;
    setProperty("mode", mode);
    setProperty("modeModified", true);
}

void FakeMassControlHelper::setStatus(const QVariantList &status)
{
    m_log.record(QStringLiteral("setStatus"), {status});
    // Elements are converted to int before comparing and storing, so [true, "2", 3.0] is kept as
    // [1, 2, 3]; text that is not a number becomes 0.
    QVariantList numbers;
    for (const QVariant &value : status)
        numbers.append(value.toInt());
    if (numbers == m_status)
        return;
    setProperty("status", numbers);
    setProperty("statusModified", true);
}

// The value goes to the log only; `timezones` is unchanged, and the flag is raised whatever the
// value.
void FakeMassControlHelper::setTimezone(double timezone)
{
    m_log.record(QStringLiteral("setTimezone"), {timezone});
    setProperty("timezoneModified", true);
}

// ---- map models ----

FakeMapListModel *newFakeLampsModel(QObject *parent)
{
    // No role is passed as writable, unlike "seen" in FakeLogListModel. The parent owns the model;
    // with a null parent the caller must delete it.
    return new FakeMapListModel({QStringLiteral("uid"), QStringLiteral("type"), QStringLiteral("stationPhone"),
                                 QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("color"),
                                 QStringLiteral("powerWatt"), QStringLiteral("annotation")},
                                parent);
}

FakeMapListModel *newFakeLinesModel(QObject *parent)
{
    // Ownership and the lack of writable roles are as for the lamps.
    return new FakeMapListModel({QStringLiteral("stationPhone"), QStringLiteral("fromId"), QStringLiteral("toId"),
                                 QStringLiteral("fromPoint"), QStringLiteral("toPoint"), QStringLiteral("centerPoint"),
                                 QStringLiteral("distance"), QStringLiteral("color")},
                                parent);
}
