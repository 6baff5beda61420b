#pragma once

#include "legacysecretstore.h"

#include <QMutex>

// The legacy store on the desktop's Secret Service (gnome-keyring, KWallet),
// through libsecret: generic secrets whose attribute "service" is the
// application's service name and whose attribute "account" is the vault key,
// whatever schema stored them. Items are only read and deleted.
//
// Every call is bounded: without a session bus it yields nothing at once,
// and a service that does not answer within `timeoutMs` counts as absent.
// Locked items are not unlocked (that would raise a password prompt); their
// values count as absent until the desktop unlocks them.
class SecretServiceStore : public LegacySecretStore
{
public:
    static constexpr const char *DefaultService = "com.lumora.app.accounts";

    explicit SecretServiceStore(QString service = QString::fromLatin1(DefaultService), int timeoutMs = 2000);

    std::optional<QString> get(const QString &account) override;
    void remove(const QString &account) override;

private:
    const QString m_service;
    const int m_timeoutMs;
    QMutex m_lock;
};
