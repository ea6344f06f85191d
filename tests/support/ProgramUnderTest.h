#pragma once

#include "TestSupport.h"
#include "app/PIRUNManager.h"

#include <QString>

class QQuickItem;
class QQuickWindow;

namespace TestSupport {

// The program itself for end-to-end checks: the application manager with its window over the
// real models and the simulated cabinet (debug mode) in a temporary data home. The test
// executable carries the program's QML (dravin_add_program_qml) and links dravinstationsqml,
// the modules of the stations list singletons.
class ProgramUnderTest
{
public:
    ProgramUnderTest();

    PIRUNManager &manager() { return m_manager; }
    QString databasePath() const;
    QQuickWindow *window();
    QObject *contextObject(const char *name);
    // The window's page stack (a StackView) and the page on top of it.
    QObject *pageStack();
    QQuickItem *currentPage();

    // Adds a GSM station with password "1234" and shows its page; null when either failed.
    QQuickItem *openStationPage(const QString &name, const QString &phone);
    // A left click at the point of the item (its centre by default), through the window.
    void click(QQuickItem *item);
    void click(QQuickItem *item, const QPointF &point);

    // The item of that objectName at or below `root`, nearest first (findObject's walk: delegates
    // and popups' content included).
    static QQuickItem *findItem(QQuickItem *root, const QString &name);

private:
    ScopedDataHome m_home;
    PIRUNManager m_manager;
};

} // namespace TestSupport
