/*
 * Each change of catalog, selection, query or sort ends in recompute(), which copies the inputs
 * into a SectionPassInput, takes the section's index as a future and filters on a worker thread.
 * The rows come back as a queued call to publish(), which accepts them only if no newer pass has
 * started. Rows are positions in the catalog's lists, so the row accessors go through m_rows to
 * reach a record. The remaining methods turn records, sort modes and EPG entries into the maps and
 * texts QML reads.
 */
#include "sectionmodel.h"

#include "contentstore.h"
#include "lang.h"
#include "library.h"
#include "prefs.h"
#include "textfold.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace {

// The ids of `section` among library keys.
template <typename Keys>
QSet<qint64> sectionIds(Section section, const Keys &keys)
{
    // Keys of other sections are skipped and repeats collapse: for Movies, "movies:12",
    // "movies:12" and "series:7" give just {12}.
    QSet<qint64> out;
    for (const QString &key : keys)
        if (const auto id = libraryId(section, key))
            out.insert(*id);
    return out;
}

QVariantMap channelMap(const LiveChannel &c)
{
    return {{"id", c.id}, {"num", c.num}, {"name", c.name.toString()}, {"icon", c.icon.toString()},
            {"categoryId", c.categoryId.toString()}, {"epgId", c.epgId.toString()}, {"hasArchive", c.hasArchive}};
}

QVariantMap movieMap(const VodItem &m)
{
    return {{"id", m.id}, {"name", m.name.toString()}, {"icon", m.icon.toString()}, {"categoryId", m.categoryId.toString()},
            {"rating", m.rating.toString()}, {"ext", m.ext.toString()}, {"added", m.added}};
}

QVariantMap seriesMap(const SeriesItem &s)
{
    // `added` is optional here: the key is present in the map either way, holding an invalid
    // QVariant (undefined in QML) when there is no date.
    return {{"id", s.id}, {"name", s.name.toString()}, {"cover", s.cover.toString()}, {"categoryId", s.categoryId.toString()},
            {"rating", s.rating.toString()}, {"plot", s.plot.toString()}, {"year", s.year.toString()},
            {"added", s.added ? QVariant(*s.added) : QVariant()}};
}

} // namespace

SectionModel::SectionModel(Section section, const Services &services, QObject *parent)
    : QObject(parent), m_section(section), m_services(services)
{
    // A text that names no mode falls back to Original. The first pass starts before any catalog
    // is set, so publishing it leaves `ready` false.
    const QString stored = m_services.prefs ? m_services.prefs->string(sortPrefKey(section), QString()) : QString();
    // Through the setter: the value is written back and a first pass runs.
    setSort(sortModeFromName(stored).value_or(SortMode::Original));
}

SectionModel::~SectionModel() = default;

QString SectionModel::sortPrefKey(Section section)
{
    return QStringLiteral("lum.sort.") + sectionName(section);
}

void SectionModel::setSel(const CatSel &sel)
{
    // The signal goes out before the new pass has produced anything: a directly connected slot
    // still sees the previous rows(), and resultsChanged follows later from the event loop.
    m_sel = sel;
    emit selChanged();
    recompute();
}

void SectionModel::setQuery(const QString &query)
{
    m_query = query;
    emit queryChanged();
    recompute();
}

void SectionModel::setSort(SortMode sort)
{
    m_sort = sort;
    if (m_services.prefs)
        m_services.prefs->setString(sortPrefKey(m_section), sortModeName(sort));
    emit sortChanged();
    recompute();
}

void SectionModel::setSortText(const QString &text)
{
    // An unknown name is not ignored: it selects Original, and setSort() stores that as the
    // section's preference.
    setSort(sortModeFromName(text).value_or(SortMode::Original));
}

void SectionModel::load()
{
    // A missing store and a store without this catalog are treated alike: an empty catalog is set,
    // so the screen becomes ready with no rows.
    const SectionCatalog *c = m_services.content ? m_services.content->catalog(m_section) : nullptr;
    setCatalog(c ? *c : SectionCatalog());
}

void SectionModel::setCatalog(SectionCatalog catalog)
{
    m_catalog = std::move(catalog);
    // Must be set before recompute(), which copies the flag into the pass it starts.
    m_loaded = true;
    emit catalogChanged();
    recompute();
}

void SectionModel::recompute()
{
    // Taking a new number makes every earlier pass stale. If pass 4 finishes after pass 5 has
    // started, publish() compares 4 with m_gen 5 and drops it.
    const quint64 gen = ++m_gen;
    SectionPassInput in;
    in.section = m_section;
    in.sel = m_sel;
    in.sort = m_sort;
    in.foldedQuery = fold(m_query);
    // The library is read here, on the calling thread, so the worker sees only the copied id sets.
    // Without a library both sets stay empty.
    if (m_services.library) {
        in.favIds = sectionIds(m_section, m_services.library->favs());
        in.progressIds = sectionIds(m_section, m_services.library->progress().keys());
    }
    in.catalog = m_catalog;
    // Travels with the pass so that `ready` tells whether these rows came from a catalog that was
    // set.
    const bool overLoaded = m_loaded;

    // With the cache the index may still be building on the cache's pool. Without it the build
    // runs right here and the caller waits for it.
    QFuture<SectionIndexPtr> index;
    if (m_services.indexes)
        index = m_services.indexes->index(m_section, m_catalog);
    else
        index = QtFuture::makeReadyFuture(SectionIndex::build(m_section, m_catalog, QLocale()));

    // The result travels back through the application object, which outlives
    // every model; the model is looked up there, on the main thread.
    QPointer<SectionModel> self(this);
    auto pass = [self, gen, overLoaded, in = std::move(in)](const SectionIndexPtr &idx) {
        // A null index yields an empty result, which is still published.
        std::vector<int> rows = idx ? runSectionPass(in, *idx) : std::vector<int>();
        // The inner lambda is `mutable` so that the rows can be moved into publish(); in a const
        // closure std::move would copy the vector.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, gen, overLoaded, rows = std::move(rows)]() mutable {
                if (self)
                    self->publish(gen, std::move(rows), overLoaded);
            },
            Qt::QueuedConnection);
    };
    // Either branch runs the pass off the calling thread: at once when the index is ready,
    // otherwise as a continuation of the build.
    if (index.isFinished()) {
        // Nobody waits for the pass: it hands its rows back through the event loop.
        (void)QtConcurrent::run([pass = std::move(pass), idx = index.result()] { pass(idx); });
    } else {
        // If the build finishes between the check above and this call, then() still starts the
        // continuation, so the pass is not lost.
        index.then(QtFuture::Launch::Async, [pass = std::move(pass)](SectionIndexPtr idx) { pass(idx); });
    }
}

void SectionModel::publish(quint64 gen, std::vector<int> rows, bool overLoaded)
{
    // Runs on the main thread. A pass that has been overtaken changes no state and emits nothing.
    if (gen != m_gen)
        return;
    m_rows.swap(rows);
    // Set before the signal because `count` and `ready` share resultsChanged, and readers must
    // find both up to date.
    m_ready = overLoaded;
    emit resultsChanged();
}

qint64 SectionModel::idAt(int row) const
{
    // Does no range check: the caller must pass a row from 0 to count() - 1.
    switch (m_section) {
    case Section::Live: return liveAt(row).id;
    case Section::Movies: return movieAt(row).id;
    case Section::Series: return seriesAt(row).id;
    }
    return 0;
}

PosterData SectionModel::posterAt(int row) const
{
    if (m_section == Section::Movies) {
        const VodItem &m = movieAt(row);
        return {m.id, m.name.toString(), m.icon.toString(), m.rating.toString()};
    }
    if (m_section == Section::Series) {
        const SeriesItem &s = seriesAt(row);
        return {s.id, s.name.toString(), s.cover.toString(), s.rating.toString()};
    }
    // Live has no poster cells; it gets a default PosterData with id 0. For the other sections the
    // row must be in range.
    return {};
}

QVariantMap SectionModel::itemAt(int row) const
{
    // Unlike idAt() and posterAt(), this accepts any row and answers one out of range with an
    // empty map.
    if (row < 0 || row >= count())
        return {};
    switch (m_section) {
    case Section::Live: return channelMap(liveAt(row));
    case Section::Movies: return movieMap(movieAt(row));
    case Section::Series: return seriesMap(seriesAt(row));
    }
    return {};
}

QVariantMap SectionModel::itemById(qint64 id) const
{
    // Scans the whole catalog list rather than m_rows, so it also finds items the current filter
    // hides. The cost grows with the catalog, and the first record with the id wins.
    switch (m_section) {
    case Section::Live:
        for (const LiveChannel &c : m_catalog.live)
            if (c.id == id)
                return channelMap(c);
        break;
    case Section::Movies:
        for (const VodItem &m : m_catalog.movies)
            if (m.id == id)
                return movieMap(m);
        break;
    case Section::Series:
        for (const SeriesItem &s : m_catalog.series)
            if (s.id == id)
                return seriesMap(s);
        break;
    }
    return {};
}

QString SectionModel::t(const QString &key) const
{
    return m_services.lang ? m_services.lang->t(key) : key;
}

QString SectionModel::titleFor(const QString &selText) const
{
    const CatSel sel = CatSel::fromText(selText);
    switch (sel.kind) {
    case CatSel::All: return t(QStringLiteral("cats.all.") + sectionName(m_section));
    case CatSel::Favs: return t(QStringLiteral("cats.favs"));
    case CatSel::Cont: return t(QStringLiteral("cats.continue"));
    // A category is titled by its own name, not by a translated key. An id that the catalog
    // doesn't list gives an empty title.
    case CatSel::Cat:
        for (const Category &c : m_catalog.categories)
            if (c.id == sel.id)
                return c.name;
        break;
    }
    return {};
}

QString SectionModel::sortTitle(Section section, SortMode mode, const Lang *lang)
{
    // The key is built from the mode's name except for Original, which reads "sort.number" for
    // Live and "sort.original" for the other sections.
    QString key = QStringLiteral("sort.") + sortModeName(mode);
    if (mode == SortMode::Original)
        key = section == Section::Live ? QStringLiteral("sort.number") : QStringLiteral("sort.original");
    return lang ? lang->t(key) : key;
}

QString SectionModel::sortTitle(const QString &mode) const
{
    return sortTitle(m_section, sortModeFromName(mode).value_or(SortMode::Original), m_services.lang);
}

QStringList SectionModel::sortOptionNames() const
{
    QStringList out;
    for (SortMode m : sortOptions(m_section))
        out << sortModeName(m);
    return out;
}

void SectionModel::setLiveSel(const std::optional<LiveChannel> &channel)
{
    m_liveSel = channel;
    emit liveSelChanged();
}

void SectionModel::selectLive(qint64 channelId)
{
    // The channel is copied into m_liveSel, and setCatalog() leaves that selection alone. An id
    // that no channel has clears it.
    for (const LiveChannel &c : m_catalog.live)
        if (c.id == channelId) {
            setLiveSel(c);
            return;
        }
    setLiveSel(std::nullopt);
}

void SectionModel::setLiveEpg(const QList<EpgEntry> &epg)
{
    m_liveEpg = epg;
    emit liveEpgChanged();
}

QVariant SectionModel::liveSelForQml() const
{
    // No selection becomes an invalid QVariant, so QML can test the property for undefined.
    return m_liveSel ? QVariant(channelMap(*m_liveSel)) : QVariant();
}

QVariantList SectionModel::liveEpgForQml() const
{
    QVariantList out;
    for (const EpgEntry &e : m_liveEpg)
        out << QVariantMap{{"id", e.id.toString(QUuid::WithoutBraces)}, {"title", e.title},
                           {"start", e.start}, {"end", e.end}};
    return out;
}
