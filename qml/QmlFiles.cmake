# The program's own QML, built into every executable that loads it (the program, the page tests
# and benchmarks): `dravin_add_program_qml(<executable> [COMPILED])`. COMPILED compiles it ahead of
# time as the program runs it; the tests leave it out, since compiling every file again for each
# test executable would cost more build time than all the rest of the tests.
#
# Every file listed here lies directly below "qrc:/" under its own file name (qrc:/main.qml,
# qrc:/LeftSidebar.qml, …), beside the folder modules (qrc:/StationsPage/, …, see
# qml/PageModules.cmake); main.qml sees them without an import, and a file of a folder module
# imports them as the module "Dravin", whose qmldir lies at qrc:/Dravin/ as well and sends the
# engine to the files at the root. Qt puts QML at the resource root only for an executable,
# hence one module per executable; the program's own is the one the QML tools read
# (<QT_QML_OUTPUT_DIRECTORY>/Dravin).
#
# A new root file is one more line in DRAVIN_QML_FILES (path relative to qml/); a statistics
# page is one more line in DRAVIN_STATISTICS_QML_FILES (relative to statistics/).
set(DRAVIN_QML_FILES
    main.qml
    LeaveQuestionDialog.qml
    LeftSidebar.qml
    RefreshMenu.qml
    ModemStatusIndicator.qml
    NavigationPage.qml
    PlaceholderPage.qml
    StationDisplayPage.qml
    StationInfo.qml
    StationInfoDialogs.qml
    StationSchedule.qml
    StationAlertView.qml
    StationManualControl.qml
    DimmingPositions.js
    StationCoordinatesMap.qml
    LogPage.qml
    LogListView.qml
    ProfilesPage.qml
    ProfilesListView.qml
    AboutPage.qml
)
set(DRAVIN_STATISTICS_QML_FILES
    StationStatistics.qml
    StatisticsBargraph.qml
    StatisticsTableView.qml
    TimeSelector.qml
    StatisticsExportDialog.qml
    StatisticsRequestDialog.qml
)

function(dravin_add_program_qml target)
    cmake_parse_arguments(ARG "COMPILED" "" "" ${ARGN})
    set(cachegen)
    if(NOT ARG_COMPILED)
        set(cachegen NO_CACHEGEN)
    endif()
    set(sources)
    foreach(file IN LISTS DRAVIN_QML_FILES)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/qml/${file})
    endforeach()
    foreach(file IN LISTS DRAVIN_STATISTICS_QML_FILES)
        list(APPEND sources ${PROJECT_SOURCE_DIR}/statistics/${file})
    endforeach()
    foreach(source IN LISTS sources)
        get_filename_component(name ${source} NAME)
        set_source_files_properties(${source} PROPERTIES QT_RESOURCE_ALIAS ${name})
    endforeach()
    if(target STREQUAL "DravinSkelvar")
        set(output ${QT_QML_OUTPUT_DIRECTORY}/Dravin)
    else()
        set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_qml/Dravin)
    endif()
    qt_add_qml_module(${target}
        URI Dravin
        VERSION 1.0
        NO_RESOURCE_TARGET_PATH
        OUTPUT_DIRECTORY ${output}
        QML_FILES ${sources}
        ${cachegen}
    )
    # The module's qmldir once more where "import Dravin" looks for it; its "prefer :/" line
    # leads to the QML files at the root. The engine reads a module's scripts beside its qmldir,
    # so they lie there as well.
    set(scripts ${sources})
    list(FILTER scripts INCLUDE REGEX "\\.js$")
    qt_add_resources(${target} ${target}_dravin_import
        PREFIX /Dravin
        BASE ${output}
        FILES ${output}/qmldir ${scripts}
    )
    target_link_libraries(${target} PRIVATE dravinqmlmodules dravinpagemodules dravinnativeqml dravinappresources dravinresources)
    # It shows the program's windows (the sanitizer builds' tests read this: tests/CMakeLists.txt).
    set_property(TARGET ${target} PROPERTY DRAVIN_SHOWS_WINDOWS ON)
endfunction()
