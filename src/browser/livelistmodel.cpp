/*
 * Shows the section model's channels as rows and turns a tap into either a preview selection or an
 * item to play. Selecting writes the channel and an emptied EPG to the section model, whose
 * signals come back here to rebuild the cached preview item and refresh the roles. The row count
 * is cached in m_count and follows the section model through resetRows, so rows are checked
 * against m_count before they are read. EPG requests run in a free coroutine that reports to the
 * section model, not to this list.
 */
#include "livelistmodel.h"

#include "appstate.h"
#include "lang.h"
#include "library.h"
#include "playitems.h"
#include "sectionmodel.h"
#include "xtreamclient.h"

namespace {

// Free of the list: the list and the model may be gone when the answer comes.
QCoro::Task<void> fetchEpg(QPointer<SectionModel> model, XtreamClient client, qint64 channelId)
{
    // The parameters are taken by value, so the coroutine keeps them across the wait; references
    // could dangle once select() has returned.
    auto request = client.shortEPG(channelId);
    const QList<EpgEntry> epg = co_await std::move(request);
    if (model && model->liveSel() && model->liveSel()->id == channelId)
        model->setLiveEpg(epg);
}

} // namespace

LiveListModel::LiveListModel(const Services &services, QObject *parent)
    : QAbstractListModel(parent), m_s(services), m_model(services.model)
{
    if (m_model) {
        connect(m_model.data(), &SectionModel::resultsChanged, this, &LiveListModel::resetRows);
        connect(m_model.data(), &SectionModel::liveEpgChanged, this, &LiveListModel::epgChanged);
        connect(m_model.data(), &SectionModel::liveSelChanged, this, [this] {
            // The preview's item follows the channel, not each change of the view.
            const auto &sel = m_model->liveSel();
            // Rebuilt before the signals go out, because a handler of selectionChanged may read
            // selItem() at once.
            m_selItem = sel ? item(*sel) : std::nullopt;
            // The previously selected row is not remembered, so the whole range is reported. With
            // no rows, index(-1) would be invalid.
            if (m_count > 0)
                emit dataChanged(index(0), index(m_count - 1), {SelectedRole});
            emit selectionChanged();
        });
        // The section model may already hold results and a selection from before this list
        // existed. The count must come first, since item() walks m_count rows.
        m_count = m_model->count();
        if (m_model->liveSel())
            m_selItem = item(*m_model->liveSel());
    }
    if (m_s.library) {
        connect(m_s.library, &Library::favsChanged, this, [this] {
            if (m_count > 0)
                emit dataChanged(index(0), index(m_count - 1), {FavRole});
        });
    }
    // nowText() starts with a translated word, so a language change is reported as an EPG change.
    if (m_s.lang)
        connect(m_s.lang, &Lang::codeChanged, this, &LiveListModel::epgChanged);
}

void LiveListModel::resetRows()
{
    const int before = m_count;
    beginResetModel();
    m_count = m_model ? m_model->count() : 0;
    endResetModel();
    if (before != m_count)
        emit countChanged();
}

int LiveListModel::count() const
{
    return m_count;
}

int LiveListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant LiveListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex tests the row against m_count through rowCount().
    if (!m_model || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LiveChannel &c = m_model->liveAt(index.row());
    switch (role) {
    case ChannelIdRole: return c.id;
    case NameRole: return c.name.toString();
    case IconRole: return c.icon.toString();
    case FavRole: return m_s.library && m_s.library->favs().contains(Library::key(Section::Live, c.id));
    case SelectedRole: return m_model->liveSel() && m_model->liveSel()->id == c.id;
    }
    return {};
}

QHash<int, QByteArray> LiveListModel::roleNames() const
{
    return {{ChannelIdRole, "channelId"}, {NameRole, "name"}, {IconRole, "icon"}, {FavRole, "fav"},
            {SelectedRole, "selected"}};
}

bool LiveListModel::hasSelection() const
{
    return m_model && m_model->liveSel().has_value();
}

qint64 LiveListModel::selId() const
{
    return hasSelection() ? m_model->liveSel()->id : 0;
}

QString LiveListModel::selName() const
{
    return hasSelection() ? m_model->liveSel()->name.toString() : QString();
}

QVariant LiveListModel::selItem() const
{
    return m_selItem ? QVariant::fromValue(*m_selItem) : QVariant();
}

QString LiveListModel::nowText() const
{
    if (!m_model || m_model->liveEpg().isEmpty())
        return {};
    return t(QStringLiteral("live.now")) + QStringLiteral(": ") + m_model->liveEpg().first().title;
}

QVariant LiveListModel::tap(int row, bool wide)
{
    if (!m_model || row < 0 || row >= m_count)
        return {};
    // A tap on a real row ends the hold even when it leads to full playback; a row out of range
    // has already returned and leaves it alone.
    setPreviewHeld(false);
    const LiveChannel channel = m_model->liveAt(row);
    // With channel 5 selected in the wide layout, a tap on 7 selects 7 and returns null; a second
    // tap on 7 falls through and returns its item.
    if (wide && (!m_model->liveSel() || m_model->liveSel()->id != channel.id)) {
        select(channel);
        return {};
    }
    const auto it = item(channel);
    return it ? QVariant::fromValue(*it) : QVariant();
}

void LiveListModel::select(const LiveChannel &channel)
{
    m_model->setLiveSel(channel);
    // Emptied at once, so the previous channel's programme does not stand beside the new name
    // while the fetch runs.
    m_model->setLiveEpg({});
    const std::optional<Session> session = m_s.app ? m_s.app->session() : std::nullopt;
    if (!session)
        return; // the programme stays empty
    // No earlier fetch is cancelled: the id check drops a late answer for another channel.
    fetchEpg(m_model, XtreamClient{session->server, session->creds, m_s.xtream}, channel.id);
}

void LiveListModel::playerClosed(bool bySleep)
{
    setPreviewHeld(bySleep);
}

void LiveListModel::setPreviewHeld(bool held)
{
    if (m_previewHeld == held)
        return;
    m_previewHeld = held;
    emit previewHeldChanged();
}

QVariant LiveListModel::expandItem() const
{
    if (!hasSelection())
        return {};
    const auto it = item(*m_model->liveSel());
    return it ? QVariant::fromValue(*it) : QVariant();
}

void LiveListModel::toggleFav(int row)
{
    if (m_model && m_s.library && row >= 0 && row < m_count)
        m_s.library->toggleFav(Library::key(Section::Live, m_model->liveAt(row).id));
}

std::optional<PlayItem> LiveListModel::item(const LiveChannel &channel) const
{
    // A missing session is passed on as nullopt, and the result may then be empty; callers turn
    // that into a null QVariant.
    const std::optional<Session> session = m_s.app ? m_s.app->session() : std::nullopt;
    QList<LiveChannel> channels;
    if (m_model) {
        // Copies the rows in their present order, so the cost grows with the length of the list.
        channels.reserve(m_count);
        for (int r = 0; r < m_count; ++r)
            channels << m_model->liveAt(r);
    }
    return PlayItems::live(session, channel, channels, t(QStringLiteral("pl.channel")));
}

QString LiveListModel::t(const QString &key) const
{
    // Without a language service the key itself is shown.
    return m_s.lang ? m_s.lang->t(key) : key;
}
