# The program's own QML, compiled ahead of time into the static library `dravinqml`, which the
# program and the page tests link. Every file listed here lies directly below "qrc:/" under its
# own file name (qrc:/main.qml, qrc:/LeftSidebar.qml, …), beside the folder modules
# (qrc:/StationsPage/, …, see qml/PageModules.cmake), so a file of a folder module reaches these
# types by importing "../" and main.qml sees them without an import.
#
# A new root file is one more line in DRAVIN_QML_FILES (path relative to qml/); a statistics
# page is one more line in DRAVIN_STATISTICS_QML_FILES (relative to statistics/).
set(DRAVIN_QML_FILES
    main.qml
    LeftSidebar.qml
    RefreshMenu.qml
    ModemStatusIndicator.qml
    PlaceholderPage.qml
    StationDisplayPage.qml
    StationCoordinatesMap.qml
    LogPage.qml
    ProfilesPage.qml
    AboutPage.qml
)
set(DRAVIN_STATISTICS_QML_FILES
)

set(dravin_qml_sources)
foreach(file IN LISTS DRAVIN_QML_FILES)
    list(APPEND dravin_qml_sources ${PROJECT_SOURCE_DIR}/qml/${file})
endforeach()
foreach(file IN LISTS DRAVIN_STATISTICS_QML_FILES)
    list(APPEND dravin_qml_sources ${PROJECT_SOURCE_DIR}/statistics/${file})
endforeach()
foreach(source IN LISTS dravin_qml_sources)
    get_filename_component(name ${source} NAME)
    set_source_files_properties(${source} PROPERTIES QT_RESOURCE_ALIAS ${name})
endforeach()

qt_add_library(dravinqml STATIC)
qt_add_qml_module(dravinqml
    URI Dravin
    VERSION 1.0
    NO_PLUGIN
    NO_RESOURCE_TARGET_PATH
    QML_FILES ${dravin_qml_sources}
)
target_link_libraries(dravinqml PUBLIC dravinqmlmodules dravinpagemodules dravinappresources dravinresources)
