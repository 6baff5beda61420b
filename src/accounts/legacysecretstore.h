#pragma once

#include <QString>
#include <optional>

// The store that held secrets before the vault did: read and delete only,
// nothing is ever written to it. Items are named by the vault key they belong
// to (an account's id text, or "device-id").
class LegacySecretStore
{
public:
    virtual ~LegacySecretStore() = default;

    // The item's value as text; nothing when there is no such item, the store
    // cannot be reached, or the value is not valid UTF-8.
    virtual std::optional<QString> get(const QString &account) = 0;

    // Deletes the item; the outcome is not reported.
    virtual void remove(const QString &account) = 0;
};
