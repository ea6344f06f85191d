#pragma once

#include <QCommandLineParser>
#include <QString>

// The steps of start-up that run before the application manager exists.
namespace Startup {

inline constexpr char applicationVersion[] = "1.10.1";

// The logging filter rules installed right after the GUI application is created.
extern const char loggingRules[];

// True when "--mesa" stands among the raw arguments (the program path included).
bool prescanMesa(int argc, char **argv);
// Chooses the OpenGL implementation; must run before any application object exists.
void applyOpenGlChoice(bool softwareOpenGl);
// The environment variables the scene needs.
void setEnvironment();
// Reads the machine's time zone once for the whole run: without TZ the C library checks its
// zone file on every local-time conversion, thousands of times when the stations load.
// A TZ already set is left as it is.
void pinTimeZone();

struct Options
{
    bool debug = false;
    QString profile;
};

// Adds the description and the options in their order.
void setupParser(QCommandLineParser &parser);
// Parses the arguments; help and version end the process with exit code 0.
// On an unparsable command line writes the error and the help to standard error and
// returns false; so it does, with an error naming it, for a profile name that is not one
// folder name.
bool parseCommandLine(QCommandLineParser &parser, const QStringList &arguments, Options &options);

} // namespace Startup
