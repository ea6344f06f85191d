# Qt Quick tests. The shared set-up (QuickTestSetup: Material style, ru_RU locale,
# QmlModules::install) lives in `dravinquicktest`.
#
# dravin_add_quick_test(NAME QML_DIR dir [SOURCES main.cpp ...] [LIBS lib ...] [SPLIT])
# One Qt Quick test executable running every tst_*.qml of `dir`. Without SOURCES it uses the
# shared main; a test that needs more writes its own main with
#     class Setup : public QuickTestSetup { ... };  QUICK_TEST_MAIN_WITH_SETUP(name, Setup)
# SPLIT makes each file a CTest test of its own, NAME_<file without tst_>, so that a long
# executable runs in parallel pieces.
qt_add_library(dravinquicktest STATIC
    ${CMAKE_CURRENT_LIST_DIR}/QuickTestSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/QuickTestSetup.h
    ${CMAKE_CURRENT_LIST_DIR}/ScaledAnimationDriver.cpp ${CMAKE_CURRENT_LIST_DIR}/ScaledAnimationDriver.h)
target_include_directories(dravinquicktest PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(dravinquicktest PUBLIC dravinqmlmodules Qt6::QuickTest Qt6::QuickControls2)

set(DRAVIN_QUICK_TEST_MAIN ${CMAKE_CURRENT_LIST_DIR}/quick_main.cpp)

function(dravin_add_quick_test name)
    cmake_parse_arguments(ARG "SPLIT" "QML_DIR" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES ${DRAVIN_QUICK_TEST_MAIN})
    endif()
    if(ARG_SPLIT)
        dravin_add_test(${name} ${ARG_SOURCES} LIBS dravinquicktest ${ARG_LIBS} NO_CTEST)
        file(GLOB files CONFIGURE_DEPENDS ${ARG_QML_DIR}/tst_*.qml)
        foreach(file IN LISTS files)
            get_filename_component(stem ${file} NAME_WE)
            string(REGEX REPLACE "^tst_" "" stem ${stem})
            dravin_register_test(${name}_${stem} ${name} -input ${file})
        endforeach()
    else()
        dravin_add_test(${name} ${ARG_SOURCES} LIBS dravinquicktest ${ARG_LIBS})
    endif()
    target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${ARG_QML_DIR}"
                                                DRAVIN_QUICK_TEST_NAME="${name}")
    set_property(TARGET ${name} PROPERTY DRAVIN_SHOWS_WINDOWS ON)
endfunction()
