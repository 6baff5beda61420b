/*
 * Keeps its own copy of the store's accounts and replaces it whole whenever the store reports a
 * change, so row numbers refer to the copy. Role values are worked out on request from that copy
 * together with the app state, the language and the clock. A tap routes to the entering step or,
 * while editing, sets one account aside; confirmRemove and cancelRemove then act on that account
 * and not on a row number.
 */
#include "accountsmodel.h"

#include "accountstore.h"
#include "appstate.h"
#include "clock.h"
#include "dates.h"
#include "exptone.h"
#include "lang.h"

AccountsModel::AccountsModel(AppState &app, AccountStore &store, Lang &lang, Clock &clock, QObject *parent)
    : QAbstractListModel(parent), m_app(app), m_store(store), m_lang(lang), m_clock(clock),
      m_rows(store.accounts())
{
    connect(&m_store, &AccountStore::accountsChanged, this, &AccountsModel::reload);
    // An account marked expired in this run shows it at once.
    connect(&m_app, &AppState::dialogsChanged, this, [this] {
        // An empty list has no first or last row to name, so nothing is emitted; with three rows
        // the range is 0 to 2.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    });
}

void AccountsModel::reload()
{
    const qsizetype before = m_rows.size();
    beginResetModel();
    m_rows = m_store.accounts();
    endResetModel();
    // A reset alone does not notify the count property; a change that keeps the size, such as a
    // new order, needs only the reset.
    if (m_rows.size() != before)
        emit countChanged();
}

int AccountsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AccountsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SavedAccount &a = m_rows.at(index.row());
    const bool expired = m_app.isExpired(a.username, a.expDate);
    switch (role) {
    case IdRole: return a.idText();
    case Qt::DisplayRole:
    case UsernameRole: return a.username;
    case ServerNameRole: return a.serverName;
    case ExpiredRole: return expired;
    case ExpDateRole: return lumDate(a.expDate.value_or(QDateTime()), m_lang.english());
    case ExpTimeRole: return lumTime(a.expDate.value_or(QDateTime()), m_lang.english());
    // The expired flag outranks the date, so an account marked expired in this run is shown as
    // danger whatever tone its date would give.
    case ToneRole: return expired ? toneName(ExpTone::Danger) : toneName(expColor(a.expDate, m_clock));
    }
    return {};
}

QHash<int, QByteArray> AccountsModel::roleNames() const
{
    return {{IdRole, "accountId"},       {UsernameRole, "username"}, {ServerNameRole, "serverName"},
            {ExpiredRole, "expired"},     {ExpDateRole, "expDateText"}, {ExpTimeRole, "expTimeText"},
            {ToneRole, "tone"}};
}

void AccountsModel::setEditing(bool on)
{
    if (on != m_editing) {
        m_editing = on;
        emit editingChanged();
    }
}

void AccountsModel::tap(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Taken as a copy because reload replaces m_rows, which would leave a reference dangling.
    const SavedAccount a = m_rows.at(row);
    if (m_editing) {
        m_toRemove = a;
        emit toRemoveChanged();
    } else {
        m_app.setRoute(Route::entering(a));
    }
}

void AccountsModel::add()
{
    m_app.setRoute(Route::login(true));
}

void AccountsModel::confirmRemove()
{
    if (m_toRemove)
        m_store.remove(*m_toRemove);
    cancelRemove();
    // Asks the store and not m_rows, so the answer does not depend on reload having run yet.
    if (m_store.accounts().isEmpty()) {
        setEditing(false);
        m_app.setRoute(Route::login(false));
    }
}

void AccountsModel::cancelRemove()
{
    if (m_toRemove) {
        m_toRemove.reset();
        emit toRemoveChanged();
    }
}
