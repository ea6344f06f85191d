#pragma once

#include <cstddef>

// Names of the Material Icons font and their code points, sorted by name (strcmp order).
// The table is generated at build time from the font package's name list.
namespace MaterialIconTable {

struct Entry
{
    const char *name;
    char32_t codepoint;
};

extern const Entry entries[];
extern const std::size_t entryCount;

// The code point of an icon name ("close"), or 0 when the font has no such icon.
char32_t codepoint(const char *name);

} // namespace MaterialIconTable
