#include "sectionindex.h"

#include "contentstore.h"
#include "heaptrim.h"
#include "textfold.h"

#include <QCollator>
#include <QtConcurrent>
#include <algorithm>
#include <numeric>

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
    return QStringLiteral("original");
}

std::optional<SortMode> sortModeFromName(const QString &name)
{
    for (SortMode m : {SortMode::Original, SortMode::Az, SortMode::Za, SortMode::Recent, SortMode::Rating})
        if (sortModeName(m) == name)
            return m;
    return std::nullopt;
}

QList<SortMode> sortOptions(Section section)
{
    if (section == Section::Live)
        return {SortMode::Original, SortMode::Az, SortMode::Za};
    return {SortMode::Recent, SortMode::Az, SortMode::Za, SortMode::Rating, SortMode::Original};
}

std::optional<qint64> libraryId(Section section, const QString &key)
{
    const QString prefix = sectionName(section);
    if (key.size() <= prefix.size() + 1 || !key.startsWith(prefix) || key[prefix.size()] != QLatin1Char(':'))
        return std::nullopt;
    const QStringView digits = QStringView(key).mid(prefix.size() + 1);
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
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
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

bool isLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

// The folded names, in one byte a character when all of them allow it.
template <typename Item, typename NameOf>
void foldNames(const QList<Item> &items, NameOf nameOf, QByteArray &latin1, QString &wide, bool &narrow,
               std::vector<quint32> &offsets)
{
    const qsizetype n = items.size();
    offsets.assign(size_t(n) + 1, 0);
    qsizetype total = 0;
    for (const Item &it : items)
        total += it.name.utf8().size(); // at least the characters of the name
    wide.reserve(total);
    for (qsizetype i = 0; i < n; ++i) {
        wide += fold(nameOf(items[i]));
        offsets[size_t(i) + 1] = quint32(wide.size());
    }
    narrow = isLatin1(wide);
    if (narrow) {
        latin1 = wide.toLatin1();
        wide = QString();
    } else {
        wide.squeeze();
    }
}

template <typename Item, typename NameOf, typename Extra>
void fillIndex(const QList<Item> &items, NameOf nameOf, const QLocale &locale, std::vector<int> &asc,
               std::vector<int> &desc, Extra extra)
{
    const qsizetype n = items.size();

    // Names in collation order through sort keys; equal names share a rank,
    // from which both name orders follow with ties in catalog order.
    QCollator collator(SectionIndex::collationLocale(locale));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> rank(static_cast<size_t>(n), 0);
    {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(n));
        for (const Item &it : items)
            keys.push_back(collator.sortKey(nameOf(it)));
        asc.resize(size_t(n));
        std::iota(asc.begin(), asc.end(), 0);
        std::stable_sort(asc.begin(), asc.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        int r = 0;
        for (qsizetype k = 1; k < n; ++k) {
            if (keys[size_t(asc[size_t(k - 1)])].compare(keys[size_t(asc[size_t(k)])]) != 0)
                ++r;
            rank[size_t(asc[size_t(k)])] = r;
        }
    }
    desc.resize(size_t(n));
    std::iota(desc.begin(), desc.end(), 0);
    std::stable_sort(desc.begin(), desc.end(), [&](int a, int b) { return rank[size_t(a)] > rank[size_t(b)]; });
    extra();
}

QString channelName(const LiveChannel &c) { return c.name.toString(); }
QString movieName(const VodItem &m) { return m.name.toString(); }
QString seriesName(const SeriesItem &s) { return s.name.toString(); }

} // namespace

QLocale SectionIndex::collationLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

SectionIndexPtr SectionIndex::build(Section section, const SectionCatalog &catalog, const QLocale &locale)
{
    auto idx = std::make_shared<SectionIndex>();
    idx->m_section = section;
    switch (section) {
    case Section::Live: {
        const auto &items = catalog.live;
        foldNames(items, channelName, idx->m_foldedLatin1, idx->m_folded, idx->m_latin1, idx->m_offsets);
        fillIndex(items, channelName, locale, idx->m_nameAsc, idx->m_nameDesc, [&] {
            idx->m_number = stableOrder(items.size(), [&](int i) { return items[i].num; });
        });
        break;
    }
    case Section::Movies: {
        const auto &items = catalog.movies;
        foldNames(items, movieName, idx->m_foldedLatin1, idx->m_folded, idx->m_latin1, idx->m_offsets);
        fillIndex(items, movieName, locale, idx->m_nameAsc, idx->m_nameDesc, [&] {
            idx->m_recent = stableOrder(items.size(), [&](int i) { return -items[i].added; });
            std::vector<double> r(static_cast<size_t>(items.size()));
            for (qsizetype i = 0; i < items.size(); ++i)
                r[size_t(i)] = ratingValue(items[i].rating.toString());
            idx->m_rating = stableOrder(items.size(), [&](int i) { return -r[size_t(i)]; });
        });
        break;
    }
    case Section::Series: {
        const auto &items = catalog.series;
        foldNames(items, seriesName, idx->m_foldedLatin1, idx->m_folded, idx->m_latin1, idx->m_offsets);
        fillIndex(items, seriesName, locale, idx->m_nameAsc, idx->m_nameDesc, [&] {
            idx->m_recent = stableOrder(items.size(), [&](int i) { return -items[i].added.value_or(0); });
            std::vector<double> r(static_cast<size_t>(items.size()));
            for (qsizetype i = 0; i < items.size(); ++i)
                r[size_t(i)] = ratingValue(items[i].rating.toString());
            idx->m_rating = stableOrder(items.size(), [&](int i) { return -r[size_t(i)]; });
        });
        break;
    }
    }
    return idx;
}

QString SectionIndex::folded(qsizetype i) const
{
    const qsizetype from = m_offsets[size_t(i)];
    const qsizetype length = m_offsets[size_t(i) + 1] - from;
    if (m_latin1)
        return QString::fromLatin1(m_foldedLatin1.constData() + from, length);
    return m_folded.mid(from, length);
}

void SectionIndex::markMatches(QStringView foldedQuery, std::vector<char> &keep) const
{
    const size_t n = size_t(size());
    keep.assign(n, 0);
    if (!m_latin1) {
        for (size_t i = 0; i < n; ++i)
            keep[i] = QStringView(m_folded).mid(m_offsets[i], m_offsets[i + 1] - m_offsets[i]).contains(foldedQuery);
        return;
    }
    // Latin-1 names hold no other character: a query with one matches none.
    if (!isLatin1(foldedQuery))
        return;
    const QByteArray query = foldedQuery.toLatin1();
    const std::string_view q(query.constData(), size_t(query.size()));
    const std::string_view all(m_foldedLatin1.constData(), size_t(m_foldedLatin1.size()));
    for (size_t i = 0; i < n; ++i)
        keep[i] = all.substr(m_offsets[i], m_offsets[i + 1] - m_offsets[i]).find(q) != std::string_view::npos;
}

qsizetype SectionIndex::memoryBytes() const
{
    auto bytes = [](const std::vector<int> &v) { return qsizetype(v.capacity() * sizeof(int)); };
    return m_foldedLatin1.capacity() + m_folded.capacity() * qsizetype(sizeof(QChar))
           + qsizetype(m_offsets.capacity() * sizeof(quint32))
           + bytes(m_nameAsc) + bytes(m_nameDesc) + bytes(m_recent) + bytes(m_rating) + bytes(m_number);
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
    if constexpr (std::is_same_v<Item, LiveChannel>) {
        for (qsizetype i = 0; i < n && !anyNumbered; ++i)
            anyNumbered = keep[size_t(i)] && items[i].num > 0;
    }

    const std::vector<int> *order = nullptr;
    switch (in.sort) {
    case SortMode::Az: order = &index.byNameAsc(); break;
    case SortMode::Za: order = &index.byNameDesc(); break;
    case SortMode::Recent:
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
        if (in.sort != SortMode::Az && in.sort != SortMode::Za)
            order = anyNumbered ? &index.byNumber() : nullptr;
    }

    std::vector<int> rows;
    rows.reserve(size_t(std::count(keep.begin(), keep.end(), char(1))));
    if (order) {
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
    m_pool.setMaxThreadCount(2);
}

SectionIndexCache::~SectionIndexCache()
{
    m_pool.waitForDone();
}

QFuture<SectionIndexPtr> SectionIndexCache::index(Section section, const SectionCatalog &catalog,
                                                  const QLocale &locale)
{
    // An empty list needs no work and must not push out the section's real index
    // (every model's first pass runs over an empty catalog).
    if (listSize(section, catalog) == 0)
        return QtFuture::makeReadyFuture(SectionIndex::build(section, catalog, locale));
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
    SectionCatalog copy = e.catalog;
    e.future = QtConcurrent::run(&m_pool, [section, copy, locale] {
        SectionIndexPtr index = SectionIndex::build(section, copy, locale);
        // A new catalog's index is the last step after reading or downloading
        // it: what those steps and the build freed goes back to the system.
        releaseFreeHeap();
        return index;
    });
    m_entries.insert(section, e);
    ++m_builds;
    return e.future;
}

void SectionIndexCache::follow(const ContentStore *content)
{
    connect(content, &ContentStore::catalogsChanged, this, [this, content] { prepare(*content); });
    prepare(*content);
}

void SectionIndexCache::prepare(const ContentStore &content)
{
    for (Section s : AllSections)
        if (const SectionCatalog *c = content.catalog(s))
            index(s, *c);
}
