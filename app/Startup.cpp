#include "Startup.h"

#include "profile/ProfilesManager.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <ctime>

namespace Startup {

const char loggingRules[] = "qt.qml.connections.warning=false\n"
                            "*.debug=false\n"
                            "default.debug=true\n"
                            "qml.debug=true\n"
                            "zmqAComm=false\n"
                            "dravin.sql=false\n";

bool prescanMesa(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--mesa"))
            return true;
    }
    return false;
}

void applyOpenGlChoice(bool softwareOpenGl)
{
    if (softwareOpenGl) {
        qputenv("QT_OPENGL_DLL", "opengl32sw.dll");
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
        return;
    }
#ifdef Q_OS_WIN
    // OpenGL ES (ANGLE) only means something on Windows; elsewhere it can stop the scene.
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
#endif
}

void pinTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The machine's own zone file, named as the C library and Qt both understand it.
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

void setEnvironment()
{
    if (!qEnvironmentVariableIsSet("QT_AUTO_SCREEN_SCALE_FACTOR"))
        qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    // All QML is compiled into the resources; pages read local files through XHR.
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
}

void setupParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Dravin Skelvar, the operator's program of a street-lighting control network"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringLiteral("profile"),
                                        QStringLiteral("Start the program with the profile chosen"),
                                        QStringLiteral("profile")));
    parser.addOption(QCommandLineOption(QStringLiteral("debug"),
                                        QStringLiteral("Use mock AT modem instead of the real one")));
    parser.addOption(QCommandLineOption(QStringLiteral("mesa"), QStringLiteral("Use software OpenGL")));
}

bool parseCommandLine(QCommandLineParser &parser, const QStringList &arguments, Options &options)
{
    if (!parser.parse(arguments)) {
        qDebug("Failed to parse arguments");
        const QString text = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        std::fputs(qPrintable(text), stderr);
        std::fflush(stderr);
        return false;
    }
    parser.process(arguments);
    options.debug = parser.isSet(QStringLiteral("debug"));
    options.profile = parser.value(QStringLiteral("profile"));
    // The name becomes a folder below the profiles root: the same rules as for every other
    // profile operation, before anything is created.
    if (parser.isSet(QStringLiteral("profile")) && !ProfilesManager::isValidProfileName(options.profile)) {
        const QString text = QStringLiteral("Invalid profile name \"%1\": a profile name must be one folder name "
                                            "(not empty, not \".\" or \"..\", no \"/\" or \"\\\")\n")
                                 .arg(options.profile);
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        return false;
    }
    return true;
}

} // namespace Startup
