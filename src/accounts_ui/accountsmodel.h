#pragma once

#include "savedaccount.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class AppState;
class AccountStore;
class Clock;
class Lang;

// The saved-accounts screen: one row per remembered account (most recently
// used first) with its expired flag and expiry texts, the edit mode, and the
// removal that waits for a confirmation.
class AccountsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by viewModels")
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    // The user name of the account awaiting the remove confirmation; empty for none.
    Q_PROPERTY(QString toRemove READ toRemoveName NOTIFY toRemoveChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        UsernameRole,
        ServerNameRole,
        ExpiredRole,
        ExpDateRole, // the date text, an em dash without a date
        ExpTimeRole, // the time text, an em dash without a date
        ToneRole,    // "danger" when expired, else the tone of the date
    };

    AccountsModel(AppState &app, AccountStore &store, Lang &lang, Clock &clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool editing() const { return m_editing; }
    void setEditing(bool on);
    const std::optional<SavedAccount> &toRemove() const { return m_toRemove; }
    QString toRemoveName() const { return m_toRemove ? m_toRemove->username : QString(); }

    // A tile: arms the removal while editing, else enters the account.
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void add();
    // The dialog's remove: forgets the account; the last one leads to the login form.
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void cancelRemove();

signals:
    void editingChanged();
    void toRemoveChanged();
    void countChanged();

private:
    void reload();

    AppState &m_app;
    AccountStore &m_store;
    Lang &m_lang;
    Clock &m_clock;
    QList<SavedAccount> m_rows;
    bool m_editing = false;
    std::optional<SavedAccount> m_toRemove;
};
