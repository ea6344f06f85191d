#include "QuickTestSetup.h"

#include <QtQuickTest>

// The station enumerations as the pages see them, through the program's StationObject module.
QUICK_TEST_MAIN_WITH_SETUP(quick_stationenums, QuickTestSetup)
