#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// How many entries a generated catalog has.
struct CatalogSize
{
    int channels = 600;
    int movies = 2400;
    int series = 300;
    int categories = 16; // per section

    // The largest catalogs servers send: 40,000 channels, 100,000 movies, 20,000 series.
    static CatalogSize large() { return {40000, 100000, 20000, 60}; }
};

// How a server writes its JSON. PHP's json_encode escapes slashes ("\/")
// and, by default, every non-ASCII character ("\u00f1").
struct CatalogStyle
{
    bool escapeSlashes = true;
    bool escapeUnicode = false;
    bool episodesAsLists = false; // every series' episodes as a list of lists
    // Put before every name (categories, channels, movies, series, seasons,
    // episodes, programme titles), as a hostile server would send markup.
    QString markup;
};

// A generated player-API catalog: the answers of the categories and list
// actions, the short EPG and the movie and series details, with the shapes
// real servers send (ids and numbers as texts now and then, nulls, escaped
// slashes, a null category_id, "info": [] for unknown items, episodes keyed
// by season text or as a list of lists, base64 EPG titles). Every entry is
// a pure function of the seed and its id, so the details of an item need no
// stored list. Large answers are built once and kept.
class IptvCatalog
{
public:
    IptvCatalog(CatalogSize size, quint32 seed, QString imageBase, CatalogStyle style = {});

    const CatalogSize &size() const { return m_size; }
    const CatalogStyle &style() const { return m_style; }

    // Stream ids of the n-th channel and movie (from 0), and the n-th series' id.
    static qint64 channelId(int n) { return n + 1; }
    static qint64 movieId(int n) { return 1'000'001 + n; }
    // The one movie in 1920x1080 (the others are 640x360).
    static qint64 hdMovieId() { return movieId(2); }
    static qint64 seriesId(int n) { return n + 1; }
    bool hasChannel(qint64 id) const { return id >= 1 && id <= m_size.channels; }
    bool hasMovie(qint64 id) const { return id >= 1'000'001 && id < 1'000'001 + m_size.movies; }
    bool hasSeries(qint64 id) const { return id >= 1 && id <= m_size.series; }

    QByteArray liveCategories() const;
    QByteArray vodCategories() const;
    QByteArray seriesCategories() const;
    QByteArray liveStreams() const;
    QByteArray vodStreams() const;
    QByteArray seriesList() const;

    QByteArray shortEpg(qint64 streamId, int limit, qint64 nowSecs) const;
    QByteArray vodInfo(qint64 id) const;
    QByteArray seriesInfo(qint64 id) const;

    // What the lists say about an entry, for checks.
    QString channelName(qint64 id) const;
    QString movieName(qint64 id) const;
    QString seriesName(qint64 id) const;
    // The titles, in order, of a channel's programmes around `nowSecs`.
    QStringList epgTitles(qint64 streamId, int limit, qint64 nowSecs) const;

private:
    quint64 hash(quint64 kind, quint64 id, quint64 salt = 0) const;
    QByteArray categories(int firstId, const char *const *names, int nameCount) const;
    void appendText(QByteArray &out, const QString &text) const;
    void appendKey(QByteArray &out, const char *key) const;

    CatalogSize m_size;
    quint32 m_seed;
    QString m_imageBase;
    CatalogStyle m_style;
    mutable QByteArray m_live, m_vod, m_series;
};
