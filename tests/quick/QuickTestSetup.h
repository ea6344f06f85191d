#pragma once

#include <QObject>

class QQmlEngine;
class ScaledAnimationDriver;

// The set-up every Qt Quick test shares: the Material style, the Russian locale the program
// runs in, and the program's QML modules installed into the test's engine. A test that needs
// more (fakes, context properties) derives from it and extends `qmlEngineAvailable`.
// Under Qt Quick Test animations also run four times as fast as the wall clock, so that waits
// for transitions and glides end sooner (DRAVIN_ANIMATION_SPEED=1 runs them as the program does);
// what a test measures of an animation it sets through the item's own seams. A program that is
// no Qt Quick test (a scene, a benchmark) calls `prepareApplication` alone and keeps the wall
// clock; a set-up that needs more of the application extends `prepareApplication`.
class QuickTestSetup : public QObject
{
    Q_OBJECT

public:
    virtual void prepareApplication();

public slots:
    virtual void applicationAvailable();
    virtual void qmlEngineAvailable(QQmlEngine *engine);
    virtual void cleanupTestCase();

private:
    ScaledAnimationDriver *m_animationDriver = nullptr;
};
