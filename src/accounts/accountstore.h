#pragma once

#include "clock.h"
#include "savedaccount.h"

#include <QObject>
#include <QVariantList>

class LegacySecretStore;
class LocalVault;
class Prefs;

// What a successful sign-in reports to the store: the server it succeeded on
// and the expiry that server gave (none when it gave none).
struct SignInInfo
{
    QString serverId;
    QString serverName;
    std::optional<QDateTime> expDate;
};

// The accounts remembered on this device, most recently used first, kept as a
// JSON array under the preference `lum.accounts` and rewritten whole after
// every change. Passwords go to the vault under the account's id text.
//
// Used on the main thread only. A stored list that does not read is kept under
// `lum.accounts.unreadable` before the first save replaces it.
class AccountStore : public QObject
{
    Q_OBJECT
    // For QML: one map per account (see SavedAccount::toVariant), in list order.
    Q_PROPERTY(QVariantList accounts READ accountsForQml NOTIFY accountsChanged)
    Q_PROPERTY(int count READ count NOTIFY accountsChanged)
public:
    static constexpr const char *PrefKey = "lum.accounts";
    static constexpr const char *UnreadablePrefKey = "lum.accounts.unreadable";

    // `catalogDir`: the folder of the catalog files `catalog_<account key>_<section>.json`
    // (empty: there are none to delete). `legacy` may be null.
    AccountStore(Prefs &prefs, LocalVault &vault, LegacySecretStore *legacy, QString catalogDir,
                 Clock *clock = Clock::system(), QObject *parent = nullptr);

    const QList<SavedAccount> &accounts() const { return m_accounts; }
    int count() const { return int(m_accounts.size()); }

    // The server of the most recently used account whose user name matches,
    // ignoring letter case (the caller trims the name).
    std::optional<QString> lastServer(const QString &username) const;

    // Saves a sign-in made through the login form with "remember" on: updates the
    // account of that user name (any letter case) on that server, or creates one,
    // and stores the password (unchanged) in the vault. Returns the saved record.
    SavedAccount upsert(const QString &username, const QString &password, const SignInInfo &info);

    // Records a successful sign-in into an already saved account; the password
    // is not touched. Does nothing for an account that is no longer saved.
    void touch(const SavedAccount &account, const SignInInfo &info);

    // Forgets the account: its vault entry, its legacy secret, and its catalog
    // files when no remaining account shares its account key.
    void remove(const SavedAccount &account);

    // Blanks (tab and Unicode space separators, not line breaks) trimmed from both ends.
    static QString trimBlanks(const QString &s);

signals:
    void accountsChanged();
    // The passwords' vault was written, or could not be (the list itself is in the preferences).
    void saveResult(bool saved);
    // The catalog files of this account key were deleted: nothing may write them again.
    void catalogsDeleted(const QString &accountKey);

private:
    void load();
    void save();
    void sortByRecency();
    void deleteCatalogs(const QString &key) const;
    QVariantList accountsForQml() const;

    Prefs &m_prefs;
    LocalVault &m_vault;
    LegacySecretStore *m_legacy;
    QString m_catalogDir;
    Clock *m_clock;
    QList<SavedAccount> m_accounts;
    std::optional<QString> m_unreadable;
};
