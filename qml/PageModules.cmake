# The folder modules of the program's pages, each at qrc:/<module>/ with a qmldir naming its
# types (version 1.0), all linked through `dravinpagemodules`:
#
#     dravin_page_module(<module> TYPES <file>... [INTERNAL <file>...])
#
# TYPES are the files importers see as types (StationsPage/StationsListPage.qml is
# `Stations.StationsListPage` in main.qml); INTERNAL files are types only the module's own files
# use. A file of a folder module imports the root files as the module "Dravin" (`import Dravin as
# Main`, see qml/QmlFiles.cmake).
add_library(dravinpagemodules INTERFACE)

function(dravin_page_module module)
    cmake_parse_arguments(ARG "" "" "TYPES;INTERNAL" ${ARGN})
    if(ARG_INTERNAL)
        set_source_files_properties(${ARG_INTERNAL} PROPERTIES QT_QML_INTERNAL_TYPE TRUE)
    endif()
    set(target dravinpage_${module})
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI ${module}
        VERSION 1.0
        NO_PLUGIN
        QML_FILES ${ARG_TYPES} ${ARG_INTERNAL}
    )
    target_link_libraries(dravinpagemodules INTERFACE ${target})
endfunction()
