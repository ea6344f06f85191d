#pragma once

#include "FakeServices.h"
#include "FakeSettings.h"
#include "FakeShell.h"
#include "FakeStationsListModel.h"

#include <QObject>

class QQmlEngine;
class QQuickWindow;

// Every fake of one test engine, published to QML as `fakes`, with the controls a test needs:
//     fakes.reset()                          back to the start state (PageTestCase does it
//                                            before every test function)
//     fakes.addStation({name, phone, ...})   a fake station appended to StationsListModel
//     fakes.createStation({...})             a fake station in no list
//     fakes.setModemQueue([{text, state}], omittedCount)
//                                            StationsListModel.modemStatus as the program's model
//                                            builds it from that queue
//     fakes.findObject(root, "objectName")   any object below root, popups and their content too
//     fakes.grab(window, "file.png")         a picture of a whole window
//     fakes.sendKey(window, Qt.Key_Back)     a key click in another window than the test's
//                                            (TestCase's key functions reach only its own);
//                                            "press" or "release" as third argument for half
//     fakes.setPressAndHoldInterval(300)     a press-and-hold after that many ms, until the
//                                            next reset
//     fakes.setNow(new Date(...))            the program's clock (the singleton Clock) fixed at
//                                            that time, until the next reset
// and each fake by its role: fakes.settings, fakes.stations, fakes.nav, …
class Fakes : public QObject
{
    Q_OBJECT
    Q_PROPERTY(FakeSettings *settings READ settings CONSTANT)
    Q_PROPERTY(FakeProfilesManager *profiles READ profiles CONSTANT)
    Q_PROPERTY(FakeLogListModel *log READ logModel CONSTANT)
    Q_PROPERTY(FakeModemManager *modems READ modems CONSTANT)
    Q_PROPERTY(FakeScheduleListModel *schedule READ schedule CONSTANT)
    Q_PROPERTY(FakeStationsListModel *stations READ stations CONSTANT)
    Q_PROPERTY(FakeMassControlHelper *massControl READ massControl CONSTANT)
    Q_PROPERTY(FakeNavigator *nav READ nav CONSTANT)
    Q_PROPERTY(FakeSnackbar *snackbar READ snackbar CONSTANT)
    Q_PROPERTY(FakeRefreshMenu *refreshMenu READ refreshMenu CONSTANT)
    Q_PROPERTY(FakeDrawer *leftSidebar READ leftSidebar CONSTANT)
    Q_PROPERTY(FakeErrorDialog *errorDialog READ errorDialog CONSTANT)
    Q_PROPERTY(FakeDateDialog *dateDialog READ dateDialog CONSTANT)
    Q_PROPERTY(FakePageStack *pageStack READ pageStack CONSTANT)
    // Where pictures go when the tests run to take them (the environment's DRAVIN_SHOTS_DIR);
    // empty otherwise.
    Q_PROPERTY(QString shotsDir READ shotsDir CONSTANT)

public:
    explicit Fakes(QQmlEngine *engine);

    // Publishes the fakes on the engine's root context under the program's names.
    void publish();
    static Fakes *of(QQmlEngine *engine);

    FakeSettings *settings() { return &m_settings; }
    FakeProfilesManager *profiles() { return &m_profiles; }
    FakeLogListModel *logModel() { return &m_logModel; }
    FakeModemManager *modems() { return &m_modems; }
    FakeScheduleListModel *schedule() { return &m_schedule; }
    FakeStationsListModel *stations() { return &m_stations; }
    FakeMassControlHelper *massControl() { return &m_massControl; }
    FakeNavigator *nav() { return &m_nav; }
    FakeSnackbar *snackbar() { return &m_snackbar; }
    FakeRefreshMenu *refreshMenu() { return &m_refreshMenu; }
    FakeDrawer *leftSidebar() { return &m_leftSidebar; }
    FakeErrorDialog *errorDialog() { return &m_errorDialog; }
    FakeDateDialog *dateDialog() { return &m_dateDialog; }
    FakePageStack *pageStack() { return &m_pageStack; }
    QString shotsDir() const;

    Q_INVOKABLE void reset();
    Q_INVOKABLE QObject *addStation(const QVariantMap &properties = {});
    Q_INVOKABLE QObject *createStation(const QVariantMap &properties = {});
    Q_INVOKABLE void setModemQueue(const QVariantList &queue, int omittedCount = 0);
    Q_INVOKABLE QObject *findObject(QObject *root, const QString &objectName) const;
    Q_INVOKABLE bool grab(QObject *window, const QString &fileName) const;
    Q_INVOKABLE void sendKey(QObject *window, int key, const QString &phase = QStringLiteral("click")) const;
    Q_INVOKABLE void setPressAndHoldInterval(int msecs);
    Q_INVOKABLE void setNow(const QDateTime &now);

private:
    QQmlEngine *m_engine;
    FakeSettings m_settings;
    FakeProfilesManager m_profiles;
    FakeLogListModel m_logModel;
    FakeModemManager m_modems;
    FakeScheduleListModel m_schedule;
    FakeStationsListModel m_stations;
    FakeMassControlHelper m_massControl;
    FakePermissionsManager m_permissions;
    FakeApplicationManager m_manager;
    FakeListModel *m_lamps;
    FakeListModel *m_lines;
    FakeNavigator m_nav;
    FakeSnackbar m_snackbar;
    FakeRefreshMenu m_refreshMenu;
    FakeDrawer m_leftSidebar;
    FakeErrorDialog m_errorDialog;
    FakeDateDialog m_dateDialog;
    FakePageStack m_pageStack;
    QList<FakeStationObject *> m_looseStations;
    const int m_pressAndHoldInterval;
};
