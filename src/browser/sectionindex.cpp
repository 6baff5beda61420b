/*
 * Prepares the search text and sort orders of a catalog list ahead of time, so that filtering and
 * sorting later is a walk over ready positions. SectionIndexCache builds on its own thread pool
 * and hands out the same future while a section's list and locale stay the same. A build folds the
 * names that are not ASCII and stores orders by name and by date, rating or channel number.
 * runSectionPass() marks the items to keep, then walks the order that fits the sort mode and
 * returns catalog positions. Those positions mean something just for the list the index was built
 * from, so catalog and index belong together.
 */
#include "sectionindex.h"

#include "contentstore.h"
#include "heaptrim.h"
#include "textfold.h"

#include <QCollator>
#include <QtConcurrent>
#include <algorithm>
#include <numeric>

// Reverses text(): "c:12" becomes category "12", and text that matches no form selects everything.
CatSel CatSel::fromText(const QString &text)
{
    if (text == QLatin1String("favs"))
        return favs();
    if (text == QLatin1String("cont"))
        return cont();
    if (text.startsWith(QLatin1String("c:")))
        return cat(text.mid(2));
    return all();
}

QString CatSel::text() const
{
    switch (kind) {
    // The prefix keeps a category whose id is "favs" apart from the favourites: it is written
    // "c:favs".
    case Cat: return QStringLiteral("c:") + id;
    case Favs: return QStringLiteral("favs");
    case Cont: return QStringLiteral("cont");
    case All: break;
    }
    return QStringLiteral("all");
}

QString sortModeName(SortMode mode)
{
    switch (mode) {
    case SortMode::Original: return QStringLiteral("original");
    case SortMode::Az: return QStringLiteral("az");
    case SortMode::Za: return QStringLiteral("za");
    case SortMode::Recent: return QStringLiteral("recent");
    case SortMode::Rating: return QStringLiteral("rating");
    }
    // Reached just for a value outside the enum.
    return QStringLiteral("original");
}

std::optional<SortMode> sortModeFromName(const QString &name)
{
    // Parsing reuses sortModeName(), so the two directions cannot drift apart; a new mode has to
    // be added to this list to be recognised.
    for (SortMode m : {SortMode::Original, SortMode::Az, SortMode::Za, SortMode::Recent, SortMode::Rating})
        if (sortModeName(m) == name)
            return m;
    return std::nullopt;
}

QList<SortMode> sortOptions(Section section)
{
    // Recent and rating orders are not built for live channels, so they are not offered.
    if (section == Section::Live)
        return {SortMode::Original, SortMode::Az, SortMode::Za};
    return {SortMode::Recent, SortMode::Az, SortMode::Za, SortMode::Rating, SortMode::Original};
}

std::optional<qint64> libraryId(Section section, const QString &key)
{
    const QString prefix = sectionName(section);
    // The size test demands at least one character after the colon and also keeps the subscript in
    // range.
    if (key.size() <= prefix.size() + 1 || !key.startsWith(prefix) || key[prefix.size()] != QLatin1Char(':'))
        return std::nullopt;
    const QStringView digits = QStringView(key).mid(prefix.size() + 1);
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
    // Requires the canonical spelling: "007" parses as 7 but prints as "7", so it is refused.
    if (!ok || QString::number(id) != digits)
        return std::nullopt;
    return id;
}

// ---- the prepared index -------------------------------------------------------

namespace {

// Positions 0..n-1 stably sorted by `key` ascending.
template <typename Key>
std::vector<int> stableOrder(qsizetype n, Key key)
{
    // Sorts positions, not items: keys 3, 1, 3 give 1, 0, 2, with the equal keys in catalog order.
    // Callers negate the key for a descending order, which keeps ties in that same order.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

bool isLatin1(QStringView text)
{
    // Works on UTF-16 units; both halves of a surrogate pair lie above 0xff, so such characters
    // are refused too.
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

bool isAscii(std::string_view utf8)
{
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Whether the ASCII `name`, folded, contains `query`: a folded query holds no
// capital and no blank at either end, so a match never reaches the blanks
// folding trims from the name.
bool asciiContains(std::string_view name, std::string_view query)
{
    // Must come before the subtraction below, which would wrap around for a query longer than the
    // name.
    if (query.size() > name.size())
        return false;
    // The query must not be empty; markMatches() checks this before calling.
    const char first = query.front();
    const char firstUpper = first >= 'a' && first <= 'z' ? char(first - ('a' - 'A')) : first;
    const size_t last = name.size() - query.size();
    // For "BBC News" and "news" the last possible start is 8 - 4 = 4, where N passes as the
    // capital of n and the inner loop confirms the rest.
    for (size_t i = 0; i <= last; ++i) {
        if (name[i] != first && name[i] != firstUpper)
            continue;
        size_t k = 1;
        while (k < query.size() && asciiLower(name[i + k]) == query[k])
            ++k;
        if (k == query.size())
            return true;
    }
    return false;
}

// The folded names of the items whose name is not all ASCII, in one byte a
// character when all of them allow it.
template <typename Item>
void foldWideNames(const QList<Item> &items, std::vector<quint32> &positions, std::vector<quint32> &ends,
                   QByteArray &latin1, QString &wide, bool &narrow)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        // ASCII names are left out because they can be searched straight from the record and
        // folded again on demand.
        if (isAscii(items[i].name.utf8()))
            continue;
        wide += fold(items[i].name.toString());
        positions.push_back(quint32(i));
        // All folded names lie in one string and just their ends are kept. Items 2 and 7 with
        // folded lengths 3 and 5 give positions 2, 7 and ends 3, 8, so the second name spans 3 to
        // 8.
        ends.push_back(quint32(wide.size()));
    }
    positions.shrink_to_fit();
    ends.shrink_to_fit();
    // A single character beyond Latin-1 puts the whole text in two-byte form. The ends hold in
    // both forms, because each UTF-16 unit becomes one byte.
    narrow = isLatin1(wide);
    if (narrow) {
        latin1 = wide.toLatin1();
        wide = QString();
    } else {
        wide.squeeze();
    }
}

template <typename Item>
void fillNameOrder(const QList<Item> &items, const QLocale &locale, std::vector<int> &asc,
                   std::vector<quint64> &sameName)
{
    const qsizetype n = items.size();

    // Names in collation order through sort keys; which neighbours collate
    // equal gives the descending order too, with ties in catalog order.
    QCollator collator(SectionIndex::collationLocale(locale));
    // Digits compare as numbers, so "Channel 2" sorts before "Channel 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key per name is computed up front, so the sort compares keys instead of collating the
    // same names again and again.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(n));
    for (const Item &it : items)
        keys.push_back(collator.sortKey(it.name.toString()));
    asc.resize(size_t(n));
    std::iota(asc.begin(), asc.end(), 0);
    std::stable_sort(asc.begin(), asc.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // One bit per place in the order, rounded up to whole words: 130 names take 193 / 64 = 3
    // words.
    sameName.assign((size_t(n) + 63) / 64, 0);
    // Bit k says that the name at place k collates equal to the one before it; bit 0 stays clear.
    // Names B, a, A give the order 1, 2, 0 with bit 1 set, which marks a and A as one group.
    for (size_t k = 1; k < size_t(n); ++k)
        if (keys[size_t(asc[k - 1])].compare(keys[size_t(asc[k])]) == 0)
            sameName[k / 64] |= quint64(1) << (k % 64);
}

template <typename Item>
void fillRecentAndRating(const QList<Item> &items, std::vector<int> &recent, std::vector<int> &rating)
{
    const qsizetype n = items.size();
    // The negated time puts the newest first. A series without a time counts as 0 and so comes
    // after those with a positive one.
    recent = stableOrder(n, [&](int i) {
        if constexpr (std::is_same_v<Item, SeriesItem>)
            return -items[i].added.value_or(0);
        else
            return -items[i].added;
    });
    // The rating texts are converted once here rather than in each comparison of the sort.
    std::vector<double> r(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        r[size_t(i)] = ratingValue(items[i].rating.toString());
    rating = stableOrder(n, [&](int i) { return -r[size_t(i)]; });
}

template <typename Item>
const QList<Item> &listOf(const SectionCatalog &c)
{
    // The list is chosen by item type at compile time, so the templates serve all three sections
    // without a switch.
    if constexpr (std::is_same_v<Item, LiveChannel>)
        return c.live;
    else if constexpr (std::is_same_v<Item, VodItem>)
        return c.movies;
    else
        return c.series;
}

template <typename Item>
QList<Item> &listOf(SectionCatalog &c)
{
    // Casting const away is allowed because this overload receives a catalog that is not const.
    return const_cast<QList<Item> &>(listOf<Item>(std::as_const(c)));
}

} // namespace

QLocale SectionIndex::collationLocale(const QLocale &locale)
{
    // The C locale orders by character code, which would put all capitals before the small
    // letters; English gives an alphabetical order instead.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

SectionIndexPtr SectionIndex::build(Section section, const SectionCatalog &catalog, const QLocale &locale)
{
    auto idx = std::make_shared<SectionIndex>();
    idx->m_section = section;
    // The null pointer passed in carries nothing but the item type and is not dereferenced.
    const auto prepare = [&](auto *kind) {
        using Item = std::remove_pointer_t<decltype(kind)>;
        const QList<Item> &items = listOf<Item>(catalog);
        // QList shares its data on copy, so the index keeps the records alive for name() without
        // duplicating them.
        listOf<Item>(idx->m_items) = items;
        idx->m_size = items.size();
        foldWideNames(items, idx->m_wide, idx->m_wideEnds, idx->m_foldedLatin1, idx->m_folded, idx->m_latin1);
        fillNameOrder(items, locale, idx->m_nameAsc, idx->m_sameName);
        // Orders that do not apply stay empty: live channels have no recent or rating order, the
        // other sections no number order.
        if constexpr (std::is_same_v<Item, LiveChannel>)
            idx->m_number = stableOrder(items.size(), [&](int i) { return items[i].num; });
        else
            fillRecentAndRating(items, idx->m_recent, idx->m_rating);
    };
    switch (section) {
    case Section::Live: prepare(static_cast<LiveChannel *>(nullptr)); break;
    case Section::Movies: prepare(static_cast<VodItem *>(nullptr)); break;
    case Section::Series: prepare(static_cast<SeriesItem *>(nullptr)); break;
    }
    return idx;
}

std::string_view SectionIndex::name(qsizetype i) const
{
    switch (m_section) {
    case Section::Live: return m_items.live[i].name.utf8();
    case Section::Movies: return m_items.movies[i].name.utf8();
    case Section::Series: return m_items.series[i].name.utf8();
    }
    return {};
}

QString SectionIndex::folded(qsizetype i) const
{
    // A binary search works because foldWideNames() adds the positions in ascending order.
    const auto it = std::lower_bound(m_wide.begin(), m_wide.end(), quint32(i));
    if (it == m_wide.end() || *it != quint32(i)) {
        // An ASCII name: its folded form is not kept, it is made again.
        const std::string_view n = name(i);
        return fold(QString::fromLatin1(n.data(), qsizetype(n.size())));
    }
    const size_t k = size_t(it - m_wide.begin());
    // A name starts where the previous one ends. With ends 3 and 8, the entry at k = 1 starts at 3
    // and has length 5.
    const qsizetype from = k ? m_wideEnds[k - 1] : 0;
    const qsizetype length = m_wideEnds[k] - from;
    if (m_latin1)
        return QString::fromLatin1(m_foldedLatin1.constData() + from, length);
    return m_folded.mid(from, length);
}

// Sets keep to one flag per item, 1 for a match. The query must already be folded, since the names
// are compared in folded form.
void SectionIndex::markMatches(QStringView foldedQuery, std::vector<char> &keep) const
{
    const size_t n = size_t(size());
    if (foldedQuery.isEmpty()) {
        keep.assign(n, 1);
        return;
    }
    keep.assign(n, 0);
    // ASCII names hold no other character: a query with one matches none of them.
    QByteArray ascii;
    bool asciiQuery = true;
    for (QChar c : foldedQuery)
        asciiQuery = asciiQuery && c.unicode() < 0x80;
    // For a query with other characters this stays empty, and the q.empty() test at the end of the
    // loop then rejects all ASCII names.
    if (asciiQuery)
        ascii = foldedQuery.toLatin1();
    const std::string_view q(ascii.constData(), size_t(ascii.size()));
    // A query beyond Latin-1 cannot occur in one-byte text. It has to be ruled out beforehand, as
    // toLatin1() would substitute other characters and could produce false matches.
    const bool latin1Query = isLatin1(foldedQuery);
    const QByteArray latin1 = m_latin1 && latin1Query ? foldedQuery.toLatin1() : QByteArray();
    const std::string_view lq(latin1.constData(), size_t(latin1.size()));

    // next and from advance together with i, so the folded names are met in step with the items
    // and need no lookup.
    size_t next = 0; // the next item with a folded name kept here
    quint32 from = 0;
    for (size_t i = 0; i < n; ++i) {
        if (next < m_wide.size() && m_wide[next] == i) {
            const quint32 end = m_wideEnds[next++];
            if (m_latin1)
                keep[i] = latin1Query
                          && std::string_view(m_foldedLatin1.constData() + from, end - from).find(lq) != std::string_view::npos;
            else
                keep[i] = QStringView(m_folded).mid(from, end - from).contains(foldedQuery);
            // Moves on whether or not the name matched; otherwise the following names would be cut
            // at the wrong place.
            from = end;
            continue;
        }
        keep[i] = !q.empty() && asciiContains(name(qsizetype(i)), q);
    }
}

qsizetype SectionIndex::memoryBytes() const
{
    // Counts capacity, which is what the vectors really hold. The shared records in m_items are
    // not included.
    auto bytes = [](const auto &v) { return qsizetype(v.capacity() * sizeof(v[0])); };
    return m_foldedLatin1.capacity() + m_folded.capacity() * qsizetype(sizeof(QChar)) + bytes(m_wide)
           + bytes(m_wideEnds) + bytes(m_nameAsc) + bytes(m_recent) + bytes(m_rating) + bytes(m_number)
           + bytes(m_sameName);
}

// ---- the pass -------------------------------------------------------------------

namespace {

template <typename Item>
std::vector<int> passOver(const QList<Item> &items, const SectionPassInput &in, const SectionIndex &index)
{
    const qsizetype n = items.size();
    std::vector<char> keep(static_cast<size_t>(n), 0);
    bool anyNumbered = false;
    // Compared in the records' own form: a list's equal ids share one block.
    const CompactText wantedCategory(in.sel.id);
    // A query replaces the category choice instead of narrowing it: with text entered, the whole
    // section is searched.
    if (!in.foldedQuery.isEmpty()) {
        index.markMatches(in.foldedQuery, keep);
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const Item &it = items[i];
            bool k = true;
            switch (in.sel.kind) {
            case CatSel::All: break;
            case CatSel::Favs: k = in.favIds.contains(it.id); break;
            case CatSel::Cont: k = in.progressIds.contains(it.id); break;
            case CatSel::Cat: k = it.categoryId == wantedCategory; break;
            }
            keep[size_t(i)] = k;
        }
    }
    // Looks just at the kept channels and stops at the first with a number, so numbered channels
    // elsewhere do not affect a category without any.
    if constexpr (std::is_same_v<Item, LiveChannel>) {
        for (qsizetype i = 0; i < n && !anyNumbered; ++i)
            anyNumbered = keep[size_t(i)] && items[i].num > 0;
    }

    // Null means catalog order.
    const std::vector<int> *order = nullptr;
    switch (in.sort) {
    case SortMode::Az: order = &index.byNameAsc(); break;
    case SortMode::Za: break; // walked below
    case SortMode::Recent:
        // byRecent() is empty for live channels, so the order is left null here and settled below.
        if constexpr (!std::is_same_v<Item, LiveChannel>)
            order = &index.byRecent();
        break;
    case SortMode::Rating:
        if constexpr (!std::is_same_v<Item, LiveChannel>)
            order = &index.byRating();
        break;
    case SortMode::Original: break;
    }
    // Live TV: every mode but the name orders goes by channel number, when
    // any kept channel has one.
    if constexpr (std::is_same_v<Item, LiveChannel>) {
        // Kept channels numbered 0, 5, 3 come out as 0, 3, 5; if all are 0, they stay in catalog
        // order.
        if (in.sort != SortMode::Az && in.sort != SortMode::Za)
            order = anyNumbered ? &index.byNumber() : nullptr;
    }

    std::vector<int> rows;
    rows.reserve(size_t(std::count(keep.begin(), keep.end(), char(1))));
    // Reading the ascending order backwards would also turn round names that collate equal. The
    // group walk keeps those in catalog order.
    if (in.sort == SortMode::Za) {
        index.forEachByNameDesc([&](int i) {
            if (keep[size_t(i)])
                rows.push_back(i);
        });
    } else if (order) {
        // The order covers the whole list, so the kept rows come out sorted without another sort.
        for (int i : *order)
            if (keep[size_t(i)])
                rows.push_back(i);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            if (keep[size_t(i)])
                rows.push_back(int(i));
    }
    return rows;
}

} // namespace

// The index supplies positions that are used as subscripts into the catalog and the flags. A list
// of another length therefore gives an empty result.
std::vector<int> runSectionPass(const SectionPassInput &in, const SectionIndex &index)
{
    switch (in.section) {
    case Section::Live:
        if (index.size() == in.catalog.live.size())
            return passOver(in.catalog.live, in, index);
        break;
    case Section::Movies:
        if (index.size() == in.catalog.movies.size())
            return passOver(in.catalog.movies, in, index);
        break;
    case Section::Series:
        if (index.size() == in.catalog.series.size())
            return passOver(in.catalog.series, in, index);
        break;
    }
    return {};
}

// ---- the cache ------------------------------------------------------------------

namespace {

// Copies of a QList share one data block until one is changed, so equal addresses identify the
// same list without comparing items. constData() avoids detaching, which would change the address.
const void *listIdentity(Section s, const SectionCatalog &c)
{
    switch (s) {
    case Section::Live: return c.live.constData();
    case Section::Movies: return c.movies.constData();
    case Section::Series: return c.series.constData();
    }
    return nullptr;
}

qsizetype listSize(Section s, const SectionCatalog &c)
{
    switch (s) {
    case Section::Live: return c.live.size();
    case Section::Movies: return c.movies.size();
    case Section::Series: return c.series.size();
    }
    return 0;
}

} // namespace

SectionIndexCache::SectionIndexCache(QObject *parent) : QObject(parent)
{
    // At most two builds run at once; a further one waits in the pool's queue.
    m_pool.setMaxThreadCount(2);
}

SectionIndexCache::~SectionIndexCache()
{
    // Blocks until the pool's builds are done, so destroying the cache may take as long as a
    // build.
    m_pool.waitForDone();
}

QFuture<SectionIndexPtr> SectionIndexCache::index(Section section, const SectionCatalog &catalog,
                                                  const QLocale &locale)
{
    // An empty list needs no work and must not push out the section's real index
    // (every model's first pass runs over an empty catalog).
    if (listSize(section, catalog) == 0)
        return QtFuture::makeReadyFuture(SectionIndex::build(section, catalog, locale));
    // The stored future may still be running: callers who ask during a build share it instead of
    // starting another. The locale belongs to the comparison because the name order depends on it.
    auto it = m_entries.find(section);
    if (it != m_entries.end() && listIdentity(section, it->catalog) == listIdentity(section, catalog)
        && listSize(section, it->catalog) == listSize(section, catalog) && it->localeName == locale.name())
        return it->future;
    Entry e;
    // Only the section's own list is kept: it pins the identity compared above.
    switch (section) {
    case Section::Live: e.catalog.live = catalog.live; break;
    case Section::Movies: e.catalog.movies = catalog.movies; break;
    case Section::Series: e.catalog.series = catalog.series; break;
    }
    e.localeName = locale.name();
    // The worker gets its own copy, which shares the list data, and so does not touch m_entries
    // from the pool's thread.
    SectionCatalog copy = e.catalog;
    e.future = QtConcurrent::run(&m_pool, [section, copy, locale] {
        SectionIndexPtr index = SectionIndex::build(section, copy, locale);
        // A new catalog's index is the last step after reading or downloading
        // it: what those steps and the build freed goes back to the system.
        releaseFreeHeap();
        return index;
    });
    // Replaces the section's earlier entry. Its build is not cancelled, and callers already
    // holding that future still get their result.
    m_entries.insert(section, e);
    ++m_builds;
    return e.future;
}

void SectionIndexCache::follow(const ContentStore *content)
{
    connect(content, &ContentStore::catalogsChanged, this, [this, content] { prepare(*content); });
    // Catalogs present before the connection send no signal for it, so they are prepared right
    // away.
    prepare(*content);
}

void SectionIndexCache::prepare(const ContentStore &content)
{
    // The returned futures are ignored, as the aim is to fill the cache. Sections whose list did
    // not change hit their entry and cost nothing, and a section without a catalog is skipped.
    for (Section s : AllSections)
        if (const SectionCatalog *c = content.catalog(s))
            index(s, *c);
}
