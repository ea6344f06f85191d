#include "PIRUNManager.h"
#include "QtTranslations.h"
#include "Startup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QLoggingCategory>

#include <memory>

int main(int argc, char *argv[])
{
    Startup::applyOpenGlChoice(Startup::prescanMesa(argc, argv));

    QString appDir;
    {
        QCoreApplication probe(argc, argv);
        appDir = QCoreApplication::applicationDirPath();
    }
    Startup::setEnvironment();
    Startup::pinTimeZone();
    QCoreApplication::setApplicationVersion(QString::fromLatin1(Startup::applicationVersion));
    QCoreApplication::addLibraryPath(appDir + QStringLiteral("/plugins"));

    QGuiApplication app(argc, argv);
    // Month names and other locale texts are Russian whatever the machine is set to.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QLoggingCategory::setFilterRules(QString::fromLatin1(Startup::loggingRules));

    QCommandLineParser parser;
    Startup::setupParser(parser);
    Startup::Options options;
    if (!Startup::parseCommandLine(parser, app.arguments(), options))
        return 1;
    // Qt's own dialogs and menus speak the language of the pages; the command line's help and
    // errors, written before, stay in the English of the option descriptions.
    const QtTranslations qtTranslations{QLocale()};

    auto manager = std::make_unique<PIRUNManager>(QCoreApplication::applicationDirPath(), options.profile,
                                                  options.debug, nullptr);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/DravinGSMLogo.png")));

    const int result = app.exec();
    manager.reset();
    return result;
}
