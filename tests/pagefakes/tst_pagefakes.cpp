// The page tests' fakes stand for the program's objects: each must offer QML what the class it
// stands for offers (properties with their types, signals, invokable methods), so that a page
// test cannot pass on a name or a type the program does not have. Members only a fake has are
// its test controls, listed below; members only the program's class has are listed with it.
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

// What QML sees of a class: "property <type> <name>", "signal <signature>" and
// "method <return type> <signature>" lines, its own and those of its bases up to the first Qt
// class (the Qt base's members are the same on both sides).
QSet<QString> interfaceOf(const QMetaObject &meta, const QMetaObject &qtBase)
{
    QSet<QString> members;
    for (int i = qtBase.propertyCount(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        members.insert(QStringLiteral("property %1 %2")
                           .arg(QString::fromLatin1(property.typeName()), QString::fromLatin1(property.name())));
    }
    for (int i = qtBase.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.access() != QMetaMethod::Public)
            continue;
        const QString signature = QString::fromLatin1(method.methodSignature());
        if (method.methodType() == QMetaMethod::Signal)
            members.insert(QStringLiteral("signal ") + signature);
        else
            members.insert(QStringLiteral("method %1 %2").arg(QString::fromLatin1(method.typeName()), signature));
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
    // Members of the fake alone: its test controls.
    QTest::addColumn<QStringList>("fakeOnly");
    // Members of the program's class that the fake leaves out.
    QTest::addColumn<QStringList>("realOnly");

    const QStringList callLog{QStringLiteral("property CallLog* log")};

    QTest::newRow("StationObject")
        << &FakeStationObject::staticMetaObject << &StationObject::staticMetaObject << &QObject::staticMetaObject
        << (callLog + QStringList{QStringLiteral("property bool setPhoneResult"),
                                  QStringLiteral("property QVariantList statistics"),
                                  QStringLiteral("property QVariant powerStatistics"),
                                  QStringLiteral("property QVariant statisticsRequestResult"),
                                  QStringLiteral("signal testControlsChanged()")})
        << QStringList{};
    QTest::newRow("StationsListModel")
        << &FakeStationsListModel::staticMetaObject << &StationsListModel::staticMetaObject
        << &QAbstractListModel::staticMetaObject << callLog << QStringList{};
    QTest::newRow("PIRUNSettings") << &FakeSettings::staticMetaObject << &PIRUNSettings::staticMetaObject
                                   << &QObject::staticMetaObject << callLog << QStringList{};
    QTest::newRow("ProfilesManager") << &FakeProfilesManager::staticMetaObject << &ProfilesManager::staticMetaObject
                                     << &QObject::staticMetaObject << callLog << QStringList{};
    QTest::newRow("PIRUNLogListModel")
        << &FakeLogListModel::staticMetaObject << &PIRUNLogListModel::staticMetaObject
        << &QAbstractListModel::staticMetaObject << callLog << QStringList{};
    QTest::newRow("ModemManager") << &FakeModemManager::staticMetaObject << &ModemManager::staticMetaObject
                                  << &QObject::staticMetaObject << callLog << QStringList{};
    QTest::newRow("StationScheduleListModel")
        << &FakeScheduleListModel::staticMetaObject << &StationScheduleListModel::staticMetaObject
        << &QAbstractListModel::staticMetaObject << callLog << QStringList{};
    QTest::newRow("MassControlHelper")
        << &FakeMassControlHelper::staticMetaObject << &StationMassControlHelper::staticMetaObject
        << &QObject::staticMetaObject << callLog << QStringList{};
    QTest::newRow("RuntimePermissionsManager")
        << &FakePermissionsManager::staticMetaObject << &RuntimePermissionsManager::staticMetaObject
        << &QObject::staticMetaObject << callLog << QStringList{};
    QTest::newRow("PIRUNManager") << &FakeApplicationManager::staticMetaObject << &PIRUNManager::staticMetaObject
                                  << &QObject::staticMetaObject << callLog << QStringList{};
}

void tst_PageFakes::matchesTheProgram()
{
    QFETCH(const QMetaObject *, fake);
    QFETCH(const QMetaObject *, real);
    QFETCH(const QMetaObject *, qtBase);
    QFETCH(QStringList, fakeOnly);
    QFETCH(QStringList, realOnly);

    const QSet<QString> fakeMembers = interfaceOf(*fake, *qtBase);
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
