// The page tests' fakes stand for the program's objects: each must offer QML what the class it
// stands for offers (properties with their types, signals, invokable methods), so that a page
// test cannot pass on a name or a type the program does not have. Members only a fake has are
// its test controls, listed below; members only the program's class has are listed with it.
#include "FakeListModel.h"
#include "FakeServices.h"
#include "FakeSettings.h"
#include "FakeStationObject.h"
#include "FakeStationsListModel.h"
#include "app/PIRUNManager.h"
#include "core/RuntimePermissionsManager.h"
#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "stations/StationMassControlHelper.h"
#include "stations/StationObject.h"
#include "stations/StationScheduleListModel.h"
#include "stations/StationsListModel.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/ModemManager.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>
#include <QTest>

namespace {

// A type as QML tells it apart: enumerations are numbers, every sequence is a list and every
// object pointer an object.
QString qmlType(QMetaType type)
{
    if (type.flags().testFlag(QMetaType::IsEnumeration) || QByteArray(type.name()).endsWith("Types"))
        return QStringLiteral("int");
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return QStringLiteral("object");
    const QString name = QString::fromLatin1(type.name());
    if (name == QLatin1String("QVariantList") || name.startsWith(QLatin1String("QList<")))
        return QStringLiteral("list");
    return name;
}

QString signatureOf(const QMetaMethod &method)
{
    QStringList parameters;
    for (int i = 0; i < method.parameterCount(); ++i)
        parameters.append(qmlType(method.parameterMetaType(i)));
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(method.name()), parameters.join(QLatin1Char(',')));
}

// What QML sees of a class: "property <type> <name>", "signal <signature>" and
// "method <return type> <signature>" lines, from `first` on (the members of the Qt base class
// are the same on both sides, those of a fake's base its shared test controls).
QSet<QString> interfaceOf(const QMetaObject &meta, const QMetaObject &first)
{
    QSet<QString> members;
    for (int i = first.propertyCount(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        members.insert(QStringLiteral("property %1 %2").arg(qmlType(property.metaType()), QString::fromLatin1(property.name())));
    }
    for (int i = first.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        if (method.methodType() == QMetaMethod::Signal)
            members.insert(QStringLiteral("signal ") + signatureOf(method));
        else
            members.insert(QStringLiteral("method %1 %2").arg(qmlType(method.returnMetaType()), signatureOf(method)));
    }
    return members;
}

QString listed(QList<QString> members)
{
    std::sort(members.begin(), members.end());
    return members.isEmpty() ? QStringLiteral("(none)") : members.join(QStringLiteral("\n    "));
}

} // namespace

class tst_PageFakes : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheProgram_data();
    void matchesTheProgram();
};

void tst_PageFakes::matchesTheProgram_data()
{
    QTest::addColumn<const QMetaObject *>("fake");
    QTest::addColumn<const QMetaObject *>("real");
    QTest::addColumn<const QMetaObject *>("qtBase");
    // Where the fake's own members begin (its base may hold test controls shared by fakes).
    QTest::addColumn<const QMetaObject *>("fakeBase");
    // Members of the fake alone: its test controls.
    QTest::addColumn<QStringList>("fakeOnly");
    // Members of the program's class that the fake leaves out.
    QTest::addColumn<QStringList>("realOnly");

    const QStringList callLog{QStringLiteral("property object log")};
    // FakeListModel: the rows a test sets and the row access the program's models have too.
    const QStringList listControls{QStringLiteral("property list rows"),
                                   QStringLiteral("method void append(QVariantMap)"),
                                   QStringLiteral("method void clear()"),
                                   QStringLiteral("method void setValue(int,QString,QVariant)")};

    QTest::newRow("StationObject")
        << &FakeStationObject::staticMetaObject << &StationObject::staticMetaObject << &QObject::staticMetaObject << &QObject::staticMetaObject
        << (callLog + QStringList{QStringLiteral("property bool setPhoneResult"),
                                  QStringLiteral("property list statistics"),
                                  QStringLiteral("property QVariant powerStatistics"),
                                  QStringLiteral("property QVariant statisticsRequestResult"),
                                  QStringLiteral("property bool ignoresWrites"),
                                  QStringLiteral("signal testControlsChanged()")})
        // The clock for a given time (the pages ask only for now) and the object's own slots.
        << QStringList{QStringLiteral("method QDateTime getLocalTime(QDateTime)"),
                       QStringLiteral("method QDateTime getLocalTime(QDateTime,int)"),
                       QStringLiteral("method void onTick()"),
                       QStringLiteral("method void onUnseenAlertCountChanged(QString,int)"),
                       QStringLiteral("method void updateSyncState()")};
    QTest::newRow("StationsListModel")
        << &FakeStationsListModel::staticMetaObject << &StationsListModel::staticMetaObject
        << &QAbstractListModel::staticMetaObject << &QAbstractListModel::staticMetaObject
        << (callLog + QStringList{QStringLiteral("property bool operationsSucceed"),
                                  QStringLiteral("property int count"), QStringLiteral("signal countChanged()"),
                                  QStringLiteral("signal testControlsChanged()")})
        // The list's own slots.
        << QStringList{QStringLiteral("method void logSystemMessage(QByteArray,QString)"),
                       QStringLiteral("method void onSettingsColorsChanged()"),
                       QStringLiteral("method void repopulateFromDb()"),
                       QStringLiteral("method void startStartupRefresh()")};
    QTest::newRow("PIRUNSettings") << &FakeSettings::staticMetaObject << &PIRUNSettings::staticMetaObject
                                   << &QObject::staticMetaObject << &QObject::staticMetaObject << callLog
                                   << QStringList{QStringLiteral("method void changeProfile()")};
    QTest::newRow("ProfilesManager") << &FakeProfilesManager::staticMetaObject << &ProfilesManager::staticMetaObject
                                     << &QObject::staticMetaObject << &QObject::staticMetaObject
        << (callLog + QStringList{QStringLiteral("property QVariantMap results"), QStringLiteral("signal resultsChanged()")})
        << QStringList{};
    QTest::newRow("PIRUNLogListModel")
        << &FakeLogListModel::staticMetaObject << &PIRUNLogListModel::staticMetaObject
        << &QAbstractListModel::staticMetaObject << &QAbstractListModel::staticMetaObject
        << (callLog + listControls
            + QStringList{QStringLiteral("property int count"), QStringLiteral("method QVariant get(int)"),
                          QStringLiteral("property bool saveResult"), QStringLiteral("signal saveResultChanged()")})
        << QStringList{};
    QTest::newRow("ModemManager") << &FakeModemManager::staticMetaObject << &ModemManager::staticMetaObject
                                  << &QObject::staticMetaObject << &QObject::staticMetaObject
        // What the port and SIM card lists return.
        << (callLog + QStringList{QStringLiteral("property QStringList comPorts"),
                                  QStringLiteral("property QStringList simCards"), QStringLiteral("signal portsChanged()")})
        // The transports' reports, which the program routes to the log, not to the pages.
        << QStringList{QStringLiteral("signal error(QByteArray,QString)"), QStringLiteral("signal info(QByteArray,QString)"),
                       QStringLiteral("signal timeout(QByteArray,QString)")};
    QTest::newRow("StationScheduleListModel")
        << &FakeScheduleListModel::staticMetaObject << &StationScheduleListModel::staticMetaObject
        << &QAbstractListModel::staticMetaObject << &QAbstractListModel::staticMetaObject << (callLog + listControls + QStringList{QStringLiteral("signal countChanged()")})
        << QStringList{};
    QTest::newRow("MassControlHelper")
        << &FakeMassControlHelper::staticMetaObject << &StationMassControlHelper::staticMetaObject
        << &QObject::staticMetaObject << &QObject::staticMetaObject << callLog << QStringList{};
    QTest::newRow("RuntimePermissionsManager")
        << &FakePermissionsManager::staticMetaObject << &RuntimePermissionsManager::staticMetaObject
        << &QObject::staticMetaObject << &QObject::staticMetaObject << callLog
        // The answers of the platform's permission prompts, which the pages do not wait for.
        << QStringList{QStringLiteral("signal locationDenied()"), QStringLiteral("signal locationGranted()"),
                       QStringLiteral("signal smsDenied()"), QStringLiteral("signal smsGranted()"),
                       QStringLiteral("signal storageDenied()"), QStringLiteral("signal storageGranted()")};
    QTest::newRow("PIRUNManager") << &FakeApplicationManager::staticMetaObject << &PIRUNManager::staticMetaObject
                                  << &QObject::staticMetaObject << &QObject::staticMetaObject
        << (callLog + QStringList{QStringLiteral("property int refusedStations"), QStringLiteral("signal testControlsChanged()")})
        << QStringList{};
}

void tst_PageFakes::matchesTheProgram()
{
    QFETCH(const QMetaObject *, fake);
    QFETCH(const QMetaObject *, real);
    QFETCH(const QMetaObject *, qtBase);
    QFETCH(const QMetaObject *, fakeBase);
    QFETCH(QStringList, fakeOnly);
    QFETCH(QStringList, realOnly);

    const QSet<QString> fakeMembers = interfaceOf(*fake, *fakeBase);
    const QSet<QString> realMembers = interfaceOf(*real, *qtBase);
    const QSet<QString> expectedFakeOnly(fakeOnly.cbegin(), fakeOnly.cend());
    const QSet<QString> expectedRealOnly(realOnly.cbegin(), realOnly.cend());

    const QSet<QString> unexpectedInFake = fakeMembers - realMembers - expectedFakeOnly;
    const QSet<QString> missingFromFake = realMembers - fakeMembers - expectedRealOnly;
    // A listed exception that no longer holds is drift as well: the list must say what is.
    const QSet<QString> staleFakeOnly = expectedFakeOnly - (fakeMembers - realMembers);
    const QSet<QString> staleRealOnly = expectedRealOnly - (realMembers - fakeMembers);
    if (!unexpectedInFake.isEmpty() || !missingFromFake.isEmpty() || !staleFakeOnly.isEmpty()
        || !staleRealOnly.isEmpty()) {
        QFAIL(qPrintable(QStringLiteral("%1 and %2 differ.\n  In the fake only:\n    %3\n  In the program's class "
                                        "only:\n    %4\n  Listed but not so:\n    %5")
                             .arg(QString::fromLatin1(fake->className()), QString::fromLatin1(real->className()),
                                  listed(unexpectedInFake.values()), listed(missingFromFake.values()),
                                  listed((staleFakeOnly + staleRealOnly).values()))));
    }
}

QTEST_GUILESS_MAIN(tst_PageFakes)
#include "tst_pagefakes.moc"
