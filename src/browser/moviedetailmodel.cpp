/*
 * Backs one movie's detail page by combining the catalog record, the details fetched from the
 * server and the library's state. load() starts a free coroutine whose answer arrives through
 * applyInfo(), and until then the getters fall back to the catalog record or to empty text.
 * Favourite and position are read from the library on each call, so its signals need no more than
 * to be passed on.
 */
#include "moviedetailmodel.h"

#include "appstate.h"
#include "browserlayout.h"
#include "lang.h"
#include "library.h"
#include "playitems.h"
#include "xtreamclient.h"

namespace {

// Free of the model: the model may be gone when the answer comes.
QCoro::Task<void> fetchVod(QPointer<MovieDetailModel> page, XtreamClient client, qint64 id)
{
    auto request = client.vodDetail(id);
    const VodDetail detail = co_await std::move(request);
    if (page)
        page->applyInfo(detail);
}

} // namespace

MovieDetailModel::MovieDetailModel(VodItem item, const Services &services, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_s(services)
{
    // Both library signals end in one notifier, so a change of either re-reads favourite and
    // position together.
    if (m_s.library) {
        connect(m_s.library, &Library::favsChanged, this, &MovieDetailModel::libraryChanged);
        connect(m_s.library, &Library::progressChanged, this, &MovieDetailModel::libraryChanged);
    }
}

QString MovieDetailModel::key() const
{
    return Library::key(Section::Movies, m_item.id);
}

void MovieDetailModel::load()
{
    if (m_loadStarted)
        return;
    // Set before the session check, so a call without a session also uses up the one load.
    m_loadStarted = true;
    const std::optional<Session> session = m_s.app ? m_s.app->session() : std::nullopt;
    if (!session) {
        // Empty details still make loaded() true, and the getters go on to their catalog
        // fallbacks.
        applyInfo(VodDetail{});
        return;
    }
    fetchVod(this, XtreamClient{session->server, session->creds, m_s.xtream}, m_item.id);
}

void MovieDetailModel::applyInfo(const VodDetail &info)
{
    m_info = info;
    emit infoChanged();
}

QString MovieDetailModel::backdrop() const
{
    return m_info && !m_info->image.isEmpty() ? m_info->image : m_item.icon.toString();
}

QString MovieDetailModel::rating() const
{
    const QString r = m_info && !m_info->rating.isEmpty() ? m_info->rating : m_item.rating.toString();
    // Just the exact text "0" counts as no rating; "0.0" would be shown.
    return r == QLatin1String("0") ? QString() : r;
}

QString MovieDetailModel::facts() const
{
    if (!m_info)
        return {};
    return PlayItems::joinFacts({m_info->year, m_info->duration, m_info->genre});
}

bool MovieDetailModel::hasPosition() const
{
    return m_s.library && m_s.library->positions().contains(key());
}

double MovieDetailModel::position() const
{
    // 0.0 stands both for no stored position and for a stored zero; hasPosition() tells them
    // apart.
    return m_s.library ? m_s.library->positions().value(key(), 0.0) : 0.0;
}

QString MovieDetailModel::leftAt() const
{
    return hasPosition() ? t(QStringLiteral("vod.leftAt")) + QLatin1Char(' ') + clockText(position()) : QString();
}

bool MovieDetailModel::fav() const
{
    return m_s.library && m_s.library->favs().contains(key());
}

void MovieDetailModel::toggleFav()
{
    if (m_s.library)
        m_s.library->toggleFav(key());
}

std::optional<PlayItem> MovieDetailModel::start(double at) const
{
    const std::optional<Session> session = m_s.app ? m_s.app->session() : std::nullopt;
    // Playback need not wait for the details: until they arrive, year and genre go in as empty
    // strings.
    const QString subtitle = PlayItems::movieSubtitle(t(QStringLiteral("pl.movie")), m_info ? m_info->year : QString(),
                                                      m_info ? m_info->genre : QString());
    return PlayItems::movie(session, m_item, subtitle, at);
}

QVariant MovieDetailModel::startItem(double at) const
{
    const auto item = start(at);
    return item ? QVariant::fromValue(*item) : QVariant();
}

QString MovieDetailModel::t(const QString &key) const
{
    return m_s.lang ? m_s.lang->t(key) : key;
}
