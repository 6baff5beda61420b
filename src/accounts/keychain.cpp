#include "keychain.h"

Keychain::Keychain(LocalVault &vault, LegacySecretStore *legacy)
    : m_vault(vault)
    , m_legacy(legacy)
{
}

std::optional<QString> Keychain::legacyGet(const QString &key)
{
    if (!m_legacy)
        return std::nullopt;
    return m_legacy->get(key);
}

void Keychain::legacyRemove(const QString &key)
{
    if (m_legacy)
        m_legacy->remove(key);
}

std::optional<QString> Keychain::get(const QString &key)
{
    if (auto v = m_vault.get(key))
        return v;
    // The legacy store is asked outside the vault lock: it may take a moment.
    const auto legacy = legacyGet(key);
    if (!legacy)
        return std::nullopt;

    QString result = *legacy;
    bool stored = false;
    const bool written = m_vault.update([&](LocalVault::Map &map) {
        // A value stored meanwhile by another thread wins, as a vault value always does.
        const auto it = map.constFind(key);
        if (it != map.cend()) {
            result = *it;
            return;
        }
        map.insert(key, *legacy);
        stored = true;
    });
    // Deleting before the vault file holds the value would lose it at the next start.
    if (stored && written)
        legacyRemove(key);
    return result;
}
