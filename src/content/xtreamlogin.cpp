// The account check of one server, and the sign-in that asks every
// configured server at once.
#include "xtreamclient.h"

#include "clock.h"
#include "xtreamsession.h"

#include <simdjson.h>
#include <vector>

namespace {

QCoro::Task<XtreamResult<AccountInfo>> checkAccount(XtreamClient c)
{
    const auto doc = co_await c.json(XtreamParams());
    if (!doc)
        co_return doc.error();
    co_return XtreamClient::readLogin(doc->root(), c.server, c.session->clock()->nowMs());
}

struct Outcome
{
    QString serverId;
    XtreamResult<AccountInfo> result;
};

// One server's attempt; its outcome joins the list when it ends, so the list
// is in the order the attempts finished.
QCoro::Task<void> attempt(XtreamClient c, std::vector<Outcome> *finished)
{
    auto result = co_await c.login();
    finished->push_back(Outcome{c.server.id, std::move(result)});
}

} // namespace

QCoro::Task<XtreamResult<AccountInfo>> XtreamClient::login() const
{
    return checkAccount(*this);
}

QCoro::Task<XtreamResult<AccountInfo>> XtreamClient::login(XtreamSession *session, Credentials creds,
                                                           QList<ServerInfo> servers,
                                                           std::optional<QString> preferred)
{
    if (servers.isEmpty())
        co_return XtreamError::noServers;

    // All attempts start here, before the first wait; nothing is cancelled or
    // decided early, so the call lasts as long as the slowest server.
    std::vector<Outcome> finished;
    finished.reserve(size_t(servers.size()));
    std::vector<QCoro::Task<void>> attempts;
    attempts.reserve(size_t(servers.size()));
    for (const ServerInfo &server : servers)
        attempts.push_back(attempt(XtreamClient{server, creds, session}, &finished));
    for (auto &a : attempts)
        co_await a;

    QHash<QString, AccountInfo> accepted;
    bool expired = false;
    bool allNetwork = true;
    for (Outcome &o : finished) {
        if (o.result.ok()) {
            accepted.insert(o.serverId, std::move(o.result).value());
            continue;
        }
        const XtreamError e = o.result.error();
        if (e == XtreamError::expired)
            expired = true;
        if (e != XtreamError::network)
            allNetwork = false;
    }

    if (preferred) {
        auto it = accepted.find(*preferred);
        if (it != accepted.end())
            co_return *it;
    }
    for (const ServerInfo &server : servers) {
        auto it = accepted.find(server.id);
        if (it != accepted.end())
            co_return *it;
    }
    if (expired)
        co_return XtreamError::expired;
    if (allNetwork)
        co_return XtreamError::network;
    co_return XtreamError::badLogin;
}
