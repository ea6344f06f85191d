#pragma once

#include <QObject>

class QQmlEngine;

// The set-up every Qt Quick test shares: the Material style, the Russian locale the program
// runs in, and the program's QML modules installed into the test's engine. A test that needs
// more (fakes, context properties) derives from it and extends `qmlEngineAvailable`.
class QuickTestSetup : public QObject
{
    Q_OBJECT

public slots:
    virtual void applicationAvailable();
    virtual void qmlEngineAvailable(QQmlEngine *engine);
};
