/*
 * Holds the promotions a view shows and swaps the whole list when a fresh reading differs. The
 * configuration's change signal and a repeating timer both lead to reread(), which also fills the
 * list once during construction.
 */
#include "promolistmodel.h"

#include "clock.h"
#include "remoteconfig.h"
#include "remoteimages.h"

PromoListModel::PromoListModel(RemoteConfig *remote, Clock *clock, QObject *parent)
    : QAbstractListModel(parent), m_remote(remote), m_clock(clock ? clock : Clock::system())
{
    if (m_remote)
        connect(m_remote.data(), &RemoteConfig::changed, this, &PromoListModel::reread);
    m_timer.setInterval(RereadMs);
    connect(&m_timer, &QTimer::timeout, this, &PromoListModel::reread);
    m_timer.start();
    reread();
}

int PromoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_promos.size());
}

QVariant PromoListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PromoInfo &p = m_promos.at(index.row());
    switch (role) {
    case PromoIdRole: return p.id;
    case TitleRole: return p.title;
    case ImageRole: return RemoteImages::checkedUrl(p.image);
    }
    return {};
}

QHash<int, QByteArray> PromoListModel::roleNames() const
{
    return {{PromoIdRole, "promoId"}, {TitleRole, "title"}, {ImageRole, "image"}};
}

void PromoListModel::reread()
{
    QList<PromoInfo> next;
    if (m_remote)
        next = m_remote->config().activePromos(m_clock->nowSecs());
    // Without this return, a timer tick with nothing new would still reset the model, and a view
    // would rebuild its items.
    if (next == m_promos)
        return;
    // Compared before the move, because m_promos holds the new list afterwards. The signal waits
    // for the end of the reset, when count() is settled.
    const bool countChanges = next.size() != m_promos.size();
    beginResetModel();
    m_promos = std::move(next);
    endResetModel();
    if (countChanges)
        emit countChanged();
}
