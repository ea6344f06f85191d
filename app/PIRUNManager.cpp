#include "PIRUNManager.h"

#include "app/LogOutput.h"
#include "core/OperatorNotices.h"
#include "hostdevices/RadioMetaTypes.h"
#include "qml/QmlModules.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQuickStyle>
#include <QWindow>

#include <utility>

PIRUNManager::PIRUNManager(const QString &appDir, const QString &profile, bool debug, QObject *parent,
                           const QUrl &mainQml)
    : QObject(parent)
    , m_appDir(appDir)
    , m_debug(debug)
    , m_profiles(profile, nullptr)
    , m_database(m_profiles)
    , m_settings(m_profiles, nullptr)
    , m_logModel(m_database, nullptr)
    , m_modemManager(&m_permissions, &m_settings, m_debug, nullptr)
    , m_stationsList(m_permissions, m_database, m_settings, m_modemManager, m_logModel, m_profiles, nullptr)
    , m_scheduleList(m_stationsList, nullptr)
    , m_mapLamps(m_database, m_stationsList, nullptr)
    , m_mapLines(m_database, nullptr)
    , m_unsaved(m_stationsList, m_logModel, nullptr)
{
    LogOutput::setLogFilePath(qEnvironmentVariable("DRAVIN_LOGFILE"));
    qInstallMessageHandler(messageHandler);
    logOperatorNotices();
    connect(&m_database, &PIRUNDatabase::openingErrorChanged, this, &PIRUNManager::databaseErrorChanged);
    connect(&m_unsaved, &UnsavedChanges::refused, this, [this](const QString &message) {
        OperatorNotices::warn(message);
        emit saveFailed(message);
    });
    // The pages' quit ("Выход") closes the window as the operator would, so nothing waiting to
    // be stored is left behind unasked. At once: an import cut short in between would end in a
    // message the closing window hides. (The engine's own quit of the application is undone
    // once it has loaded: it is connected only then.)
    connect(&m_engine, &QQmlEngine::quit, this, &PIRUNManager::closeWindow);
    connect(&m_terminationSignals, &TerminationSignals::received, this, [this](int signal) {
        qInfo("Signal %d received: the program ends", signal);
        endUnattended();
    });

    Radio::registerMetaTypes();
    setContextProperties();
    // QML reaches the list only as the singleton StationsListModel (and through MassControlHelper).
    m_stationsList.publishTo(m_engine);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QmlModules::install(m_engine);
    m_engine.addImportPath(QStringLiteral("qrc:/pirun"));
    m_engine.addImportPath(m_appDir + QStringLiteral("/qml"));
    qDebug() << "QML import paths:" << m_engine.importPathList();
    m_engine.setExtraFileSelectors({QStringLiteral("qt515")});

    m_engine.load(mainQml);
    disconnect(&m_engine, &QQmlEngine::quit, QCoreApplication::instance(), nullptr);
    m_sceneLoaded = !m_engine.rootObjects().isEmpty();
    if (!m_sceneLoaded) {
        // No window would ever appear: end the run with an error as soon as the loop starts.
        qCritical() << "The main QML file" << mainQml.toString() << "could not be loaded; see the errors above";
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

PIRUNManager::~PIRUNManager()
{
    OperatorNotices::instance().detach();
}

void PIRUNManager::logOperatorNotices()
{
    OperatorNotices &notices = OperatorNotices::instance();
    const auto log = [this](const QString &text) { m_logModel.logError(QString(), tr("Система"), text); };
    connect(&notices, &OperatorNotices::posted, &m_logModel, log);
    for (const QString &text : notices.attach())
        log(text);
}

void PIRUNManager::setContextProperties()
{
    QQmlContext *context = m_engine.rootContext();
    context->setContextProperty(QStringLiteral("pirunManager"), this);
    context->setContextProperty(QStringLiteral("pirunSettings"), &m_settings);
    context->setContextProperty(QStringLiteral("profilesManager"), &m_profiles);
    context->setContextProperty(QStringLiteral("permissionsManager"), &m_permissions);
    context->setContextProperty(QStringLiteral("logListModel"), &m_logModel);
    context->setContextProperty(QStringLiteral("modemManager"), &m_modemManager);
    context->setContextProperty(QStringLiteral("stationScheduleListModel"), &m_scheduleList);
    context->setContextProperty(QStringLiteral("mapLampsListModel"), &m_mapLamps);
    context->setContextProperty(QStringLiteral("mapLinesListModel"), &m_mapLines);
}

void PIRUNManager::changeProfile(const QString &profile)
{
    if (!m_profiles.canChangeProfile() || profile == m_profiles.currentProfile())
        return;
    if (storeBeforeLeaving(Leave{false, profile}))
        leave(Leave{false, profile});
}

bool PIRUNManager::mayClose()
{
    return m_closing || storeBeforeLeaving(Leave{true, QString()});
}

bool PIRUNManager::storeBeforeLeaving(const Leave &leave)
{
    const UnsavedChanges::Left left = m_unsaved.storeNow();
    // The stations page tells how much of the import was stored; the operator reads it before
    // leaving again (the import is over then).
    if (left.importCutShort)
        return false;
    if (left.refusedStations == 0)
        return true;
    m_askedLeave = leave;
    emit leaveQuestion(left.refusedStations, leave.closing);
    return false;
}

void PIRUNManager::answerLeaveQuestion(bool leaveAnyway)
{
    const std::optional<Leave> asked = std::exchange(m_askedLeave, std::nullopt);
    if (!asked || !leaveAnyway)
        return;
    // Whatever the storage takes by now is kept; the rest is given up as the operator chose.
    m_unsaved.storeNow();
    m_unsaved.dropRefused();
    leave(*asked);
}

void PIRUNManager::endUnattended()
{
    m_askedLeave.reset();
    const int refused = m_unsaved.storeNow().refusedStations;
    if (refused > 0) {
        qWarning("Ending unattended: the changes of %d stations could not be stored", refused);
        m_unsaved.dropRefused();
    }
    leave(Leave{true, QString()});
}

void PIRUNManager::leave(const Leave &leave)
{
    if (!leave.closing) {
        m_profiles.setCurrentProfile(leave.profile);
        return;
    }
    m_closing = true;
    closeWindow();
}

void PIRUNManager::closeWindow()
{
    // As the operator closes it; without a window the run ends here.
    if (auto *window = qobject_cast<QWindow *>(m_engine.rootObjects().value(0)))
        window->close();
    else
        QCoreApplication::quit();
}
