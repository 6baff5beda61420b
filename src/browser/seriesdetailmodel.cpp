/*
 * Loads one series' seasons and episodes and turns the chosen season into list rows and playable
 * items. load() starts a single fetch whose answer lands in applyInfo(), which stores the detail,
 * flattens it into playing order and notes where each season begins in that order. Choosing a
 * season only refills the rows; playing one adds its row number to the season's start, so rows and
 * flat order must agree. Favourites, progress and resume positions stay in the library and are
 * looked up when asked for.
 */
#include "seriesdetailmodel.h"

#include "appstate.h"
#include "episodechain.h"
#include "lang.h"
#include "library.h"
#include "playitems.h"
#include "xtreamclient.h"

namespace {

// All three parameters are taken by value so that the coroutine owns them across the wait;
// references to load()'s temporaries would dangle. The QPointer turns null if the page is
// destroyed meanwhile, and the answer is then dropped.
QCoro::Task<void> fetchSeries(QPointer<SeriesDetailModel> page, XtreamClient client, qint64 id)
{
    auto request = client.seriesDetail(id);
    const SeriesDetail detail = co_await std::move(request);
    if (page)
        page->applyInfo(detail);
}

// The progress roles and playRow() both look an episode up under this key, so a change here moves
// them together.
QString episodeKey(const Episode &e)
{
    return Library::key(Section::Series, e.id);
}

} // namespace

EpisodeListModel::EpisodeListModel(Library *library, QObject *parent) : QAbstractListModel(parent), m_library(library)
{
    if (m_library) {
        // The signal does not say which episode moved, so all rows are announced, limited to the
        // two progress roles. An empty list has no last row to name and is skipped.
        connect(m_library.data(), &Library::progressChanged, this, [this] {
            if (!m_episodes.isEmpty())
                emit dataChanged(index(0), index(int(m_episodes.size()) - 1), {HasProgressRole, ProgressRole});
        });
    }
}

void EpisodeListModel::setEpisodes(QList<Episode> episodes)
{
    // Compared before the old list is replaced. Going from one season of 10 episodes to another of
    // 10 resets the rows but leaves the count unannounced.
    const bool countChanges = episodes.size() != m_episodes.size();
    beginResetModel();
    m_episodes = std::move(episodes);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int EpisodeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_episodes.size());
}

QVariant EpisodeListModel::data(const QModelIndex &index, int role) const
{
    // Also refuses a row past the end, which keeps the at() below within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Episode &e = m_episodes.at(index.row());
    switch (role) {
    case EpisodeIdRole: return e.id;
    case LineRole: return QString::number(e.number) + QStringLiteral(". ") + e.title;
    case DurationRole: return e.duration;
    // Tells a stored progress of 0 from none at all; ProgressRole gives 0.0 for both.
    case HasProgressRole: return m_library && m_library->progress().contains(episodeKey(e));
    case ProgressRole: return m_library ? m_library->progress().value(episodeKey(e), 0.0) : 0.0;
    }
    return {};
}

QHash<int, QByteArray> EpisodeListModel::roleNames() const
{
    return {{EpisodeIdRole, "episodeId"},
            {LineRole, "line"},
            {DurationRole, "duration"},
            {HasProgressRole, "hasProgress"},
            {ProgressRole, "progress"}};
}

SeriesDetailModel::SeriesDetailModel(SeriesItem item, const Services &services, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_s(services), m_episodes(services.library)
{
    if (m_s.library)
        connect(m_s.library, &Library::favsChanged, this, &SeriesDetailModel::favChanged);
}

QString SeriesDetailModel::key() const
{
    return Library::key(Section::Series, m_item.id);
}

void SeriesDetailModel::load()
{
    if (m_loadStarted)
        return;
    // Set before the fetch and not cleared again, so a repeated call does nothing, whether the
    // first is still waiting or has ended.
    m_loadStarted = true;
    const std::optional<Session> session = m_s.app ? m_s.app->session() : std::nullopt;
    // Without a session an empty detail is applied, so the page counts as loaded, with no seasons,
    // instead of waiting forever.
    if (!session) {
        applyInfo(SeriesDetail{});
        return;
    }
    fetchSeries(this, XtreamClient{session->server, session->creds, m_s.xtream}, m_item.id);
}

void SeriesDetailModel::applyInfo(const SeriesDetail &info)
{
    m_info = info;
    // A fresh list is made each time, so whoever still holds the previous pointer keeps its order
    // unchanged.
    m_flat = std::make_shared<const QList<Episode>>(flattenSeries(info));
    m_seasonStart.clear();
    qsizetype at = 0;
    // Seasons listed as 1, 2, 1 with 10 and 8 episodes give starts 1 at 0 and 2 at 10; the second
    // 1 adds nothing.
    for (qint64 s : info.seasons) {
        if (m_seasonStart.contains(s))
            continue; // a season listed twice is played once, where it first stands
        m_seasonStart.insert(s, at);
        at += info.episodes.value(s).size();
    }
    // The first season listed, which need not be the lowest number. The signals go out last, once
    // detail, starts and rows all match.
    m_season = info.seasons.isEmpty() ? 1 : info.seasons.first();
    showSeason();
    emit infoChanged();
    emit seasonChanged();
}

QString SeriesDetailModel::facts() const
{
    // Once loaded, the server's year alone counts (an empty one shows none).
    return PlayItems::joinFacts({m_info ? m_info->year : m_item.year.toString(), m_info ? m_info->genre : QString()});
}

QString SeriesDetailModel::plot() const
{
    // Unlike the year, an empty plot from the server falls back to the catalog's.
    return m_info && !m_info->plot.isEmpty() ? m_info->plot : m_item.plot.toString();
}

QVariantList SeriesDetailModel::seasonsForQml() const
{
    QVariantList out;
    if (m_info)
        for (qint64 s : m_info->seasons)
            out << s;
    return out;
}

void SeriesDetailModel::setSeason(int season)
{
    if (season == m_season)
        return;
    m_season = season;
    showSeason();
    emit seasonChanged();
}

void SeriesDetailModel::showSeason()
{
    // A season the detail does not hold gives an empty list here.
    m_episodes.setEpisodes(m_info ? m_info->episodes.value(m_season) : QList<Episode>());
}

bool SeriesDetailModel::fav() const
{
    return m_s.library && m_s.library->favs().contains(key());
}

void SeriesDetailModel::toggleFav()
{
    if (m_s.library)
        m_s.library->toggleFav(key());
}

std::optional<PlayItem> SeriesDetailModel::episodeItem(int row, double at) const
{
    const std::optional<Session> session = m_s.app ? m_s.app->session() : std::nullopt;
    // Bounding the row by the shown season keeps the sum below inside that season: row 3 of a
    // season starting at 10 is entry 13.
    if (!session || !m_info || row < 0 || row >= m_episodes.count())
        return std::nullopt;
    // The shown season's rows stand in the playing order from the season's start on.
    const auto start = m_seasonStart.constFind(m_season);
    if (start == m_seasonStart.cend())
        return std::nullopt;
    return episodeChainItem(PlayItems::client(*session), m_item.name.toString(), m_flat, *start + row, at,
                            t(QStringLiteral("pl.episode")));
}

QVariant SeriesDetailModel::playRow(int row) const
{
    // episodeItem() checks the row too, but the resume lookup reads the episode before that call.
    if (row < 0 || row >= m_episodes.count())
        return {};
    const double at = m_s.library ? m_s.library->positions().value(episodeKey(m_episodes.episodes().at(row)), 0.0) : 0.0;
    const auto item = episodeItem(row, at);
    return item ? QVariant::fromValue(*item) : QVariant();
}

QString SeriesDetailModel::t(const QString &key) const
{
    return m_s.lang ? m_s.lang->t(key) : key;
}
