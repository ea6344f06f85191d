#include "PIRUNManager.h"

#include "LogOutput.h"

#include <QQmlContext>
#include <QQuickStyle>
#include <QUrl>

PIRUNManager::PIRUNManager(const QString &appDir, const QString &profile, bool debug, QObject *parent)
    : QObject(parent)
    , m_appDir(appDir)
    , m_debug(debug)
{
    Q_UNUSED(profile)
    LogOutput::setLogFilePath(qEnvironmentVariable("DRAVIN_LOGFILE"));
    qInstallMessageHandler(messageHandler);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_engine.rootContext()->setContextProperty(QStringLiteral("pirunManager"), this);
    m_engine.rootContext()->setContextProperty(QStringLiteral("permissionsManager"), &m_permissions);
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.addImportPath(QStringLiteral("qrc:/pirun"));
    m_engine.addImportPath(m_appDir + QStringLiteral("/qml"));
    qWarning() << m_engine.importPathList();
    m_engine.load(QUrl(QStringLiteral("qrc:/main.qml"), QUrl::TolerantMode));
}

PIRUNManager::~PIRUNManager() = default;
