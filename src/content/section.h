/*
 * Turns the content sections into lower-case names and back, with the switch in sectionName() as
 * the one source for both directions.
 */
#pragma once

#include <QString>
#include <array>
#include <optional>

// The three content sections, in their iteration order everywhere.
enum class Section { Live, Movies, Series };

constexpr std::array<Section, 3> AllSections{Section::Live, Section::Movies, Section::Series};

inline QString sectionName(Section s)
{
    switch (s) {
    case Section::Live: return QStringLiteral("live");
    case Section::Movies: return QStringLiteral("movies");
    case Section::Series: return QStringLiteral("series");
    }
    return {};
}

// Matching is exact: "live" gives Section::Live, while "Live" or an empty text gives nothing.
inline std::optional<Section> sectionFromName(const QString &name)
{
    for (Section s : AllSections)
        if (sectionName(s) == name)
            return s;
    return std::nullopt;
}
