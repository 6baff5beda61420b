#pragma once

#include "legacysecretstore.h"
#include "localvault.h"

// Read access to stored secrets that moves legacy values into the vault:
// a value the vault lacks is taken from the legacy store, written to the
// vault, and deleted from the legacy store once the vault file holds it.
// Nothing is ever written to the legacy store.
class Keychain
{
public:
    // `legacy` may be null: there is no legacy store.
    Keychain(LocalVault &vault, LegacySecretStore *legacy);

    // The vault's value; else the legacy value, migrated; else nothing.
    // Safe to call from any thread.
    std::optional<QString> get(const QString &key);

    // The legacy store's value alone, and its deletion (outcome not reported).
    std::optional<QString> legacyGet(const QString &key);
    void legacyRemove(const QString &key);

    LocalVault &vault() { return m_vault; }

private:
    LocalVault &m_vault;
    LegacySecretStore *m_legacy;
};
