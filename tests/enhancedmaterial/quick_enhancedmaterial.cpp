/*
 * Starts the Qt Quick test run and, once the QML engine exists, puts a clipboard helper in its
 * root context, where the QML tests find it as testClipboard.
 */
#include "QuickTestSetup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Lets the tests empty the clipboard or fill it, which QML alone cannot do.
class TestClipboard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void clear() { QGuiApplication::clipboard()->clear(); }
    Q_INVOKABLE void setText(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE QString text() const { return QGuiApplication::clipboard()->text(); }
};

class Setup : public QuickTestSetup
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) override
    {
        QuickTestSetup::qmlEngineAvailable(engine);
        // The engine is the parent and deletes the helper; setContextProperty does not take
        // ownership.
        engine->rootContext()->setContextProperty(QStringLiteral("testClipboard"), new TestClipboard(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(quick_enhancedmaterial, Setup)

#include "quick_enhancedmaterial.moc"
