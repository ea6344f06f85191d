#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>

// Map names of an enumeration whose values run 0..N-1, indexed by value. Value 0
// is the fall-back both ways, so a stored map never breaks on an odd name.
namespace EnumNames {

template <typename Enum, std::size_t N>
QString toName(const std::array<const char *, N> &names, Enum value)
{
    const auto index = static_cast<std::size_t>(value);
    return QString::fromLatin1(index < N ? names[index] : names[0]);
}

// Case-insensitive.
template <typename Enum, std::size_t N>
Enum fromName(const std::array<const char *, N> &names, const QString &name)
{
    const QString lower = name.toLower();
    for (std::size_t i = 0; i < N; ++i) {
        if (lower == QLatin1String(names[i]))
            return static_cast<Enum>(i);
    }
    return static_cast<Enum>(0);
}

} // namespace EnumNames
