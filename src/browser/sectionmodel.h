#pragma once

#include "contentrecords.h"
#include "section.h"
#include "sectioncatalog.h"
#include "sectionindex.h"

#include <QObject>
#include <QVariant>
#include <optional>
#include <vector>

class ContentStore;
class Lang;
class Library;
class Prefs;

// The state behind one section screen: the section's catalog (copied once),
// the category selection, the search text and the sort order, and the
// filtered, searched and sorted result. Each set of `sel`, `query` or `sort`
// starts a new pass, even when the value is unchanged. Passes run on worker
// threads over value copies and the section's prepared index; the newest
// pass's result is swapped in on the main thread, older ones are dropped,
// and a model that is gone receives nothing.
//
// Also carries the live layout's selected channel and its short EPG.
class SectionModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString section READ sectionText CONSTANT)
    Q_PROPERTY(QString sel READ selText WRITE setSelText NOTIFY selChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString sort READ sortText WRITE setSortText NOTIFY sortChanged)
    Q_PROPERTY(QStringList sortOptions READ sortOptionNames CONSTANT)
    // Number of items in the current result.
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    // True once a pass over the loaded catalog has published.
    Q_PROPERTY(bool ready READ ready NOTIFY resultsChanged)
    // The catalog's categories: [{id, name}], in catalog order.
    Q_PROPERTY(QVariant liveSel READ liveSelForQml NOTIFY liveSelChanged)
    Q_PROPERTY(QVariantList liveEpg READ liveEpgForQml NOTIFY liveEpgChanged)
public:
    struct Services
    {
        ContentStore *content = nullptr; // where load() copies the catalog from; may be null
        Library *library = nullptr;
        Prefs *prefs = nullptr;
        Lang *lang = nullptr;             // texts of titleFor / sortTitle; null gives the keys
        SectionIndexCache *indexes = nullptr;
    };

    SectionModel(Section section, const Services &services, QObject *parent = nullptr);
    ~SectionModel() override;

    static QString sortPrefKey(Section section);

    Section section() const { return m_section; }
    const CatSel &sel() const { return m_sel; }
    void setSel(const CatSel &sel);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    SortMode sort() const { return m_sort; }
    void setSort(SortMode sort);

    // Copies the section's catalog from the content store (an empty catalog
    // when none is loaded) and recomputes. The screen calls it once, when shown.
    Q_INVOKABLE void load();
    void setCatalog(SectionCatalog catalog);
    const SectionCatalog &catalog() const { return m_catalog; }
    // Starts a pass; also for favourites changed while `favs` is selected.
    Q_INVOKABLE void recompute();

    // The current result: positions in the section's catalog list, in order.
    const std::vector<int> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool ready() const { return m_ready; }
    const LiveChannel &liveAt(int row) const { return m_catalog.live[m_rows[size_t(row)]]; }
    const VodItem &movieAt(int row) const { return m_catalog.movies[m_rows[size_t(row)]]; }
    const SeriesItem &seriesAt(int row) const { return m_catalog.series[m_rows[size_t(row)]]; }
    // The poster cell of a row (Movies and Series).
    PosterData posterAt(int row) const;
    qint64 idAt(int row) const;
    // The result's items for QML: {id, name, icon/cover, categoryId, rating, ...}.
    Q_INVOKABLE QVariantMap itemAt(int row) const;
    // The catalog record of an id of this section, or an empty map.
    Q_INVOKABLE QVariantMap itemById(qint64 id) const;

    Q_INVOKABLE QString titleFor(const QString &sel) const;
    Q_INVOKABLE QString sortTitle(const QString &mode) const;
    static QString sortTitle(Section section, SortMode mode, const Lang *lang);

    const std::optional<LiveChannel> &liveSel() const { return m_liveSel; }
    void setLiveSel(const std::optional<LiveChannel> &channel);
    const QList<EpgEntry> &liveEpg() const { return m_liveEpg; }
    void setLiveEpg(const QList<EpgEntry> &epg);
    // From QML: a channel id of this catalog, or 0 for none.
    Q_INVOKABLE void selectLive(qint64 channelId);

    // Passes started and results published so far (for tests).
    quint64 generation() const { return m_gen; }

signals:
    void selChanged();
    void queryChanged();
    void sortChanged();
    void catalogChanged();
    // A new result was swapped in.
    void resultsChanged();
    void liveSelChanged();
    void liveEpgChanged();

private:
    void publish(quint64 gen, std::vector<int> rows, bool overLoaded);
    QString sectionText() const { return sectionName(m_section); }
    QString selText() const { return m_sel.text(); }
    void setSelText(const QString &text) { setSel(CatSel::fromText(text)); }
    QString sortText() const { return sortModeName(m_sort); }
    void setSortText(const QString &text);
    QStringList sortOptionNames() const;
    QVariant liveSelForQml() const;
    QVariantList liveEpgForQml() const;
    QString t(const QString &key) const;

    Section m_section;
    Services m_services;
    CatSel m_sel;
    QString m_query;
    SortMode m_sort = SortMode::Original;
    SectionCatalog m_catalog;
    bool m_loaded = false; // a catalog was set (an empty one counts)
    bool m_ready = false;
    std::vector<int> m_rows;
    std::optional<LiveChannel> m_liveSel;
    QList<EpgEntry> m_liveEpg;
    quint64 m_gen = 0;
};
