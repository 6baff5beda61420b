#pragma once

#include "section.h"
#include "sectioncatalog.h"

#include <QFuture>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <vector>

class ContentStore;

// What the category column selects: a category, everything, the favourites,
// or the items with saved progress. Its text form, used by QML and as a row
// identifier: "all", "favs", "cont", or "c:" followed by the category id.
struct CatSel
{
    enum Kind { Cat, All, Favs, Cont };
    Kind kind = All;
    QString id; // the category id when kind is Cat

    static CatSel all() { return {All, {}}; }
    static CatSel favs() { return {Favs, {}}; }
    static CatSel cont() { return {Cont, {}}; }
    static CatSel cat(QString id) { return {Cat, std::move(id)}; }
    // Any text that is none of the forms above selects everything.
    static CatSel fromText(const QString &text);
    QString text() const;
    bool operator==(const CatSel &o) const { return kind == o.kind && (kind != Cat || id == o.id); }
};

// The order of a section's list; stored per section by its text form.
enum class SortMode { Original, Az, Za, Recent, Rating };

QString sortModeName(SortMode mode);
std::optional<SortMode> sortModeFromName(const QString &name);
// The modes the sort menu offers a section, in menu order.
QList<SortMode> sortOptions(Section section);

// The id in a library key of `section` ("movies:12" gives 12 for Movies);
// nothing for another section's key or an id not in the exact decimal form
// the library writes.
std::optional<qint64> libraryId(Section section, const QString &key);

// One cell of the poster grid.
struct PosterData
{
    qint64 id = 0;
    QString title;
    QString image;
    QString rating;
    bool operator==(const PosterData &) const = default;
};

// What a section's filter, search and sort need of its catalog, prepared once
// per catalog and locale off the main thread, so a pass is a filter over a
// ready order: the section's items in each sort order, and the names folded
// for search. The orders equal stable sorts of the catalog: names by the
// locale's natural, case-insensitive collation; `added` descending; rating
// value descending; channel number ascending.
//
// It holds the section's list (shared with the catalog, so it costs nothing)
// and searches its names where they are: an ASCII name folds to itself in
// lower case, and only the folded forms of the others (rare) are kept.
class SectionIndex
{
public:
    static std::shared_ptr<const SectionIndex> build(Section section, const SectionCatalog &catalog,
                                                     const QLocale &locale);
    // The collation the name orders use: the locale's, numeric and case-
    // insensitive; the C locale collates as en_US so numbers still compare by value.
    static QLocale collationLocale(const QLocale &locale);

    Section section() const { return m_section; }
    qsizetype size() const { return m_size; }
    QString folded(qsizetype i) const;
    // Sets keep[i] to whether item i's folded name contains `foldedQuery`.
    void markMatches(QStringView foldedQuery, std::vector<char> &keep) const;
    const std::vector<int> &byNameAsc() const { return m_nameAsc; }
    // Calls `f` with each position in descending name order: the groups of
    // equal names from the last, each in catalog order.
    template <typename F>
    void forEachByNameDesc(F f) const
    {
        size_t end = m_nameAsc.size();
        while (end > 0) {
            size_t begin = end - 1;
            while (begin > 0 && sameNameAsPrevious(begin))
                --begin;
            for (size_t k = begin; k < end; ++k)
                f(m_nameAsc[k]);
            end = begin;
        }
    }
    const std::vector<int> &byRecent() const { return m_recent; }
    const std::vector<int> &byRating() const { return m_rating; }
    const std::vector<int> &byNumber() const { return m_number; }
    // Bytes held, for the benchmark.
    qsizetype memoryBytes() const;

private:
    // The name of item i, as UTF-8.
    std::string_view name(qsizetype i) const;
    bool sameNameAsPrevious(size_t k) const { return m_sameName[k / 64] >> (k % 64) & 1; }

    Section m_section = Section::Movies;
    qsizetype m_size = 0;
    // The section's list, shared with the catalog indexed.
    SectionCatalog m_items;
    // Items whose name is not all ASCII, ascending, and their folded names
    // one after another (m_wideEnds[k]: where the k-th ends): one byte a
    // character when every one of them is Latin-1, else UTF-16.
    std::vector<quint32> m_wide;
    std::vector<quint32> m_wideEnds;
    QByteArray m_foldedLatin1;
    QString m_folded;
    bool m_latin1 = true;
    std::vector<int> m_nameAsc, m_recent, m_rating, m_number;
    // Bit k: m_nameAsc[k] has the same name (collates equal) as m_nameAsc[k - 1].
    std::vector<quint64> m_sameName;
};
using SectionIndexPtr = std::shared_ptr<const SectionIndex>;

// The snapshot one filter, search and sort pass works on: value copies only.
struct SectionPassInput
{
    Section section = Section::Movies;
    CatSel sel;
    SortMode sort = SortMode::Original;
    QString foldedQuery;
    QSet<qint64> favIds;      // ids of this section among the favourites
    QSet<qint64> progressIds; // ids of this section with saved progress
    SectionCatalog catalog;
};

// The pass: the kept items' positions in the section's catalog list, in
// display order. A non-empty query searches the whole section and ignores
// the selection.
std::vector<int> runSectionPass(const SectionPassInput &in, const SectionIndex &index);

// The prepared indexes of the loaded catalogs, one per section, shared by
// every screen of that section. A catalog (or locale) that differs from the
// one indexed starts a new build on a thread of its own pool.
class SectionIndexCache : public QObject
{
    Q_OBJECT
public:
    explicit SectionIndexCache(QObject *parent = nullptr);
    ~SectionIndexCache() override;

    QFuture<SectionIndexPtr> index(Section section, const SectionCatalog &catalog,
                                   const QLocale &locale = QLocale());
    // Starts the index of every catalog the store holds now and each time its
    // catalogs change (loaded from disk or downloaded), so a screen opening
    // later finds its index built. Nothing waits on the main thread.
    void follow(const ContentStore *content);

    // Indexes started so far (for tests).
    int builds() const { return m_builds; }

private:
    void prepare(const ContentStore &content);

    struct Entry
    {
        SectionCatalog catalog; // pinned, so the lists' identity cannot be reused
        QString localeName;
        QFuture<SectionIndexPtr> future;
    };
    QThreadPool m_pool;
    QHash<Section, Entry> m_entries;
    int m_builds = 0;
};
