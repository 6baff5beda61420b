#pragma once

#include "legacysecretstore.h"

#include <QByteArray>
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
//
// libsecret is opened at the first call that reaches the bus, not linked: a
// system without it (or with a library that lacks a function used here) is
// one with nothing stored, as is one without a session bus.
class SecretServiceStore : public LegacySecretStore
{
public:
    static constexpr const char *DefaultService = "com.lumora.app.accounts";
    static constexpr const char *DefaultLibrary = "libsecret-1.so.0";

    // `library`: the shared object to open, found as the program's own libraries are.
    explicit SecretServiceStore(QString service = QString::fromLatin1(DefaultService), int timeoutMs = 2000,
                                QByteArray library = QByteArray(DefaultLibrary));

    std::optional<QString> get(const QString &account) override;
    void remove(const QString &account) override;

private:
    const QString m_service;
    const int m_timeoutMs;
    const QByteArray m_library;
    QMutex m_lock;
};
