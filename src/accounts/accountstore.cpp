/*
 * Keeps the list of remembered accounts in memory and writes it whole to the preferences after
 * each change, while passwords go to the vault under the account's id. The constructor loads the
 * list; upsert, touch and remove then change it and finish in save, which stores it and emits
 * accountsChanged. The list is kept sorted by last use, which lastServer relies on. Stored text
 * that could not be read is held in m_unreadable until the first save copies it aside.
 */
#include "accountstore.h"

#include "legacysecretstore.h"
#include "localvault.h"
#include "prefs.h"

#include <QFile>
#include <algorithm>

namespace {
// These names complete the catalog file names, so a section missing here would leave its file
// behind when an account is removed.
const char *const CatalogSections[] = {"live", "movies", "series"};
}

AccountStore::AccountStore(Prefs &prefs, LocalVault &vault, LegacySecretStore *legacy, QString catalogDir,
                           Clock *clock, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_vault(vault)
    , m_legacy(legacy)
    , m_catalogDir(std::move(catalogDir))
    , m_clock(clock ? clock : Clock::system())
{
    load();
}

// Moves inward from both ends, so blanks inside the text stay: " ana b " gives "ana b". Text of
// blanks alone gives an empty string.
QString AccountStore::trimBlanks(const QString &s)
{
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && blank(s.at(begin)))
        ++begin;
    while (end > begin && blank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

// With nothing stored, or text that does not read, the list stays empty. Nothing is written here,
// so unreadable text stays in place until an account changes.
void AccountStore::load()
{
    const auto stored = m_prefs.string(QString::fromLatin1(PrefKey));
    if (!stored)
        return;
    auto list = SavedAccount::listFromJson(stored->toUtf8());
    if (!list) {
        m_unreadable = *stored;
        return;
    }
    m_accounts = std::move(*list);
    sortByRecency();
}

void AccountStore::save()
{
    if (m_unreadable) {
        // The list that did not read is the only copy of those accounts.
        m_prefs.setString(QString::fromLatin1(UnreadablePrefKey), *m_unreadable);
        // Cleared so that later saves don't write the copy again.
        m_unreadable.reset();
    }
    m_prefs.setString(QString::fromLatin1(PrefKey), QString::fromUtf8(SavedAccount::listToJson(m_accounts)));
    emit accountsChanged();
}

void AccountStore::sortByRecency()
{
    // Stable, so accounts with equal times keep their order.
    std::stable_sort(m_accounts.begin(), m_accounts.end(),
                     [](const SavedAccount &a, const SavedAccount &b) { return a.lastUsed > b.lastUsed; });
}

std::optional<QString> AccountStore::lastServer(const QString &username) const
{
    const QString wanted = username.toLower();
    // The list runs from newest to oldest, so the first match is the most recent one.
    for (const SavedAccount &a : m_accounts)
        if (a.username.toLower() == wanted)
            return a.serverId;
    return std::nullopt;
}

SavedAccount AccountStore::upsert(const QString &username, const QString &password, const SignInInfo &info)
{
    const QString name = trimBlanks(username);
    const QString wanted = name.toLower();
    const QDateTime now = m_clock->now();

    // "Ana" and "ana" on one server are the same account; the same name on another server is a
    // separate one. An update keeps the spelling first saved.
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(), [&](const SavedAccount &a) {
        return a.serverId == info.serverId && a.username.toLower() == wanted;
    });

    SavedAccount result;
    if (it != m_accounts.end()) {
        it->expDate = info.expDate;
        it->serverName = info.serverName;
        it->lastUsed = now;
        // Copied before the sort below, after which `it` may point at a different account.
        result = *it;
    } else {
        result.id = QUuid::createUuid();
        result.username = name;
        result.serverId = info.serverId;
        result.serverName = info.serverName;
        result.expDate = info.expDate;
        result.lastUsed = now;
    }

    // The id, not the user name, is the vault key, so a password stays with its account whatever
    // the spelling typed.
    const QString id = result.idText();
    // The vault keeps the password for this run when the write fails.
    emit saveResult(m_vault.update([&](LocalVault::Map &map) { map.insert(id, password); }));

    if (it != m_accounts.end())
        sortByRecency();
    else
        m_accounts.prepend(result);
    // The list is saved even when the vault write failed; saveResult has already reported that.
    save();
    return result;
}

void AccountStore::touch(const SavedAccount &account, const SignInInfo &info)
{
    // Matched by id alone, because the server may change in this very call.
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(),
                                 [&](const SavedAccount &a) { return a.id == account.id; });
    if (it == m_accounts.end())
        return;
    it->expDate = info.expDate;
    it->serverId = info.serverId;
    it->serverName = info.serverName;
    it->lastUsed = m_clock->now();
    sortByRecency();
    save();
}

void AccountStore::remove(const SavedAccount &account)
{
    const QString id = account.idText();
    emit saveResult(m_vault.update([&](LocalVault::Map &map) { map.remove(id); }));
    // A secret left here would be moved back into the vault by Keychain::get if this id were asked
    // for again.
    if (m_legacy)
        m_legacy->remove(id);

    m_accounts.removeIf([&](const SavedAccount &a) { return a.id == account.id; });

    // Two spellings of one user name on one server share the catalog files.
    const QString key = account.accountKey();
    // Checked after the removal, so the account being forgotten does not count as a sharer.
    const bool shared = std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                                    [&](const SavedAccount &a) { return a.accountKey() == key; });
    if (!shared) {
        deleteCatalogs(key);
        emit catalogsDeleted(key);
    }
    save();
}

void AccountStore::deleteCatalogs(const QString &key) const
{
    // Without this check, an empty folder name would still be used to build paths. A catalog file
    // that does not exist is simply passed over.
    if (m_catalogDir.isEmpty())
        return;
    for (const char *section : CatalogSections)
        QFile::remove(catalogFilePath(m_catalogDir, key, QLatin1String(section)));
}

QVariantList AccountStore::accountsForQml() const
{
    QVariantList out;
    out.reserve(m_accounts.size());
    for (const SavedAccount &a : m_accounts)
        out.append(a.toVariant());
    return out;
}
