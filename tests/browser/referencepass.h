/*
 * Works out which items of a section are listed and in what order, as positions in the catalog's
 * own list. `run` picks the list by section and hands it to `over`, which filters into `kept` and
 * then sorts those positions, leaving the items themselves where they are. The locale matters only
 * to the sorts by name.
 */
#pragma once

#include "sectionindex.h"
#include "textfold.h"

#include <QCollator>
#include <algorithm>

// The section pass done the plain way, as a reference for the prepared one:
// every name folded anew, a stable sort comparing names with QCollator and
// ratings read anew on every comparison.
namespace ReferencePass {

template <typename Item>
std::vector<int> over(const QList<Item> &items, const SectionPassInput &in, const QLocale &locale)
{
    std::vector<int> kept;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &it = items[i];
        bool k = true;
        // A query replaces the selection: while it has text, `sel` is not read and the whole
        // section is searched. With no query, a selection of another kind keeps everything.
        if (!in.foldedQuery.isEmpty())
            k = fold(it.name.toString()).contains(in.foldedQuery);
        else if (in.sel.kind == CatSel::Favs)
            k = in.favIds.contains(it.id);
        else if (in.sel.kind == CatSel::Cont)
            k = in.progressIds.contains(it.id);
        else if (in.sel.kind == CatSel::Cat)
            k = it.categoryId == in.sel.id;
        if (k)
            kept.push_back(int(i));
    }
    QCollator collator(SectionIndex::collationLocale(locale));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Descending swaps the two operands instead of reversing the result, so equal names stay in
    // catalog order both ways.
    auto byName = [&](bool asc) {
        std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
            return asc ? collator.compare(items[a].name.toString(), items[b].name.toString()) < 0
                       : collator.compare(items[b].name.toString(), items[a].name.toString()) < 0;
        });
    };
    if (in.sort == SortMode::Az)
        byName(true);
    else if (in.sort == SortMode::Za)
        byName(false);
    else if constexpr (std::is_same_v<Item, LiveChannel>) {
        // Channels take this branch for every sort but the two by name. One number above 0 is
        // enough to sort them, and those with 0 then come first: 5, 0, 2 becomes 0, 2, 5.
        const bool numbered = std::any_of(kept.begin(), kept.end(), [&](int i) { return items[i].num > 0; });
        if (numbered)
            std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) { return items[a].num < items[b].num; });
    } else if (in.sort == SortMode::Recent) {
        // A series without a date counts as 0, so it comes after all with a positive one.
        auto added = [&](int i) -> qint64 {
            if constexpr (std::is_same_v<Item, SeriesItem>)
                return items[i].added.value_or(0);
            else
                return items[i].added;
        };
        std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) { return added(a) > added(b); });
    } else if (in.sort == SortMode::Rating) {
        std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
            return ratingValue(items[a].rating.toString()) > ratingValue(items[b].rating.toString());
        });
    }
    return kept;
}

inline std::vector<int> run(const SectionPassInput &in, const QLocale &locale = QLocale())
{
    switch (in.section) {
    case Section::Live: return over(in.catalog.live, in, locale);
    case Section::Movies: return over(in.catalog.movies, in, locale);
    case Section::Series: return over(in.catalog.series, in, locale);
    }
    return {};
}

} // namespace ReferencePass
