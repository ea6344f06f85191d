#pragma once

class QQmlEngine;

// Makes the program's QML modules available to an engine: every engine that loads pages,
// the program's own and each test's, is set up through this one call.
namespace QmlModules {

// Adds "qrc:/" to the engine's import path (the modules lie at qrc:/<URI>/), installs the
// "materialicons" image provider.
// Call it after the application object exists and before the engine loads anything.
void install(QQmlEngine &engine);

} // namespace QmlModules
