# Turns the Material Icons font's name list (SCSS map lines such as `"close": e5cd,`) into a
# C++ table sorted by name, so the image provider can find a glyph by binary search.
# Usage: cmake -DINPUT=<_variables.scss> -DOUTPUT=<file.cpp> -P GenerateIconTable.cmake
file(STRINGS "${INPUT}" lines REGEX "^[ \t]*\"[^\"]+\": *[0-9a-fA-F]+,?[ \t]*$")
set(entries)
foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([^\"]+)\": *([0-9a-fA-F]+)" _ "${line}")
    list(APPEND entries "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()
list(LENGTH entries count)
if(count EQUAL 0)
    message(FATAL_ERROR "No icon names found in ${INPUT}")
endif()
# A blank sorts before every character of a name, so the order is that of the names alone.
list(SORT entries COMPARE STRING)
set(body "")
foreach(entry IN LISTS entries)
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 code)
    string(APPEND body "    {\"${name}\", 0x${code}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.\n"
"#include \"qml/Fluid/Core/MaterialIconTable.h\"\n\n"
"namespace MaterialIconTable {\n\n"
"const Entry entries[] = {\n${body}};\n\n"
"const std::size_t entryCount = ${count};\n\n"
"} // namespace MaterialIconTable\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
