/*
 * Looks a name up by binary search, which relies on the table's strcmp order.
 */
#include "MaterialIconTable.h"

#include <algorithm>
#include <cstring>

namespace MaterialIconTable {

char32_t codepoint(const char *name)
{
    const Entry *end = entries + entryCount;
    const Entry *found = std::lower_bound(entries, end, name, [](const Entry &entry, const char *wanted) {
        return std::strcmp(entry.name, wanted) < 0;
    });
    // lower_bound gives the first name not below the wanted one, which may be another name or the
    // end.
    return found != end && std::strcmp(found->name, name) == 0 ? found->codepoint : 0;
}

} // namespace MaterialIconTable
