#pragma once

#include "contentrecords.h"
#include "panelrecords.h"
#include "savedaccount.h"

// The signed-in account: the saved account (or one made only for this sign-in),
// the credentials sent to the server, and the server that accepted them.
struct Session
{
    SavedAccount account;
    Credentials creds;
    ServerInfo server;

    QString accountKey() const { return account.accountKey(); }
    bool operator==(const Session &o) const
    {
        return account == o.account && creds == o.creds && server == o.server;
    }
};
