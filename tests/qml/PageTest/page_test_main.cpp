#include "PageTestSetup.h"

#include <QtQuickTest>

// The main of every page test executable; the build names the test and its folder of
// tst_*.qml files.
int main(int argc, char **argv)
{
    PageTestSetup setup;
    return quick_test_main_with_setup(argc, argv, DRAVIN_QUICK_TEST_NAME, QUICK_TEST_SOURCE_DIR, &setup);
}
