#include "QuickTestSetup.h"

#include <QtQuickTest>

// The main of a Qt Quick test that needs nothing beyond the shared set-up; the build names
// the test and the folder of its tst_*.qml files.
int main(int argc, char **argv)
{
    QuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, DRAVIN_QUICK_TEST_NAME, QUICK_TEST_SOURCE_DIR, &setup);
}
