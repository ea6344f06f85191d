// The program (its application manager with its own window) in the data home the environment
// names, for the full-disk script: "prepare" stores a setting and a profile description;
// "change" changes both again and reports what the operator was told. Exit code 0 when every
// refused write was told, 2 when a write was not refused (the disk was not full).
#include "app/PIRUNManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    PIRUNManager manager(QCoreApplication::applicationDirPath(), QString(), true);
    if (!manager.sceneLoaded())
        return 1;
    QQmlContext *context = manager.engine().rootContext();
    QObject *settings = context->contextProperty(QStringLiteral("pirunSettings")).value<QObject *>();
    QObject *profiles = context->contextProperty(QStringLiteral("profilesManager")).value<QObject *>();
    QSignalSpy settingsFailed(settings, SIGNAL(saveFailed(QString)));
    QSignalSpy profilesFailed(profiles, SIGNAL(saveFailed(QString)));

    // As the settings and profiles pages write them.
    const bool prepare = mode == QLatin1String("prepare");
    settings->setProperty("smsCounterLimit", prepare ? 5 : 6);
    settings->setProperty("gsmPort", prepare ? QStringLiteral("COM1") : QStringLiteral("COM2"));
    QMetaObject::invokeMethod(profiles, "setDescription", Q_ARG(QString, QStringLiteral("default")),
                              Q_ARG(QString, prepare ? QStringLiteral("до") : QStringLiteral("после")));
    QObject *window = manager.engine().rootObjects().value(0);
    QObject *dialog = window ? window->findChild<QObject *>(QStringLiteral("errorDialog")) : nullptr;
    const auto dialogShown = [dialog] { return dialog && dialog->property("visible").toBool(); };
    if (!prepare)
        (void)QTest::qWaitFor(dialogShown, 10000);
    std::printf("settings refused: %lld, profiles refused: %lld, error dialog shown: %s\n",
                static_cast<long long>(settingsFailed.size()), static_cast<long long>(profilesFailed.size()),
                dialogShown() ? "yes" : "no");
    for (const QList<QVariant> &told : settingsFailed + profilesFailed)
        std::printf("told: %s\n", qPrintable(told.value(0).toString()));
    if (prepare)
        return settingsFailed.isEmpty() && profilesFailed.isEmpty() ? 0 : 1;
    // The settings are said once however many changes met the full disk.
    if (settingsFailed.size() != 1 || profilesFailed.size() != 1)
        return 2;
    return dialogShown() ? 0 : 1;
}
