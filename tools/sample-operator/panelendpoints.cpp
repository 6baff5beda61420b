/*
 * Answers the panel's three POST endpoints with compact JSON from data held in memory. A request
 * first passes the shared checks in rejectBadRequest(), which also parse the body, then the field
 * checks of its own handler, and the first failed check decides the error. Inboxes and expiries
 * are looked up by lower-case user name, matching how the setters store them. Handlers only read
 * this data, so a change made between two requests shows in the next answer.
 */
#include "panelendpoints.h"

#include <QJsonDocument>
#include <cmath>

namespace {

HttpResponse answer(const QJsonObject &o, int status = 200)
{
    return HttpResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

// JSON numbers are held as doubles, so a whole number is one equal to its own floor: 1700000000
// passes, while 1.5, the text "1700000000" and null fail.
bool isInteger(const QJsonValue &v)
{
    return v.isDouble() && std::floor(v.toDouble()) == v.toDouble();
}

// Checks type and presence together, because a missing key yields an undefined value that is not a
// string. An empty string passes.
bool hasStrings(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *k : keys)
        if (!o.value(QLatin1String(k)).isString())
            return false;
    return true;
}

} // namespace

// The routes capture this object's address, so it must stay alive and in place for as long as the
// server can call them.
void PanelEndpoints::install(HttpServer &server)
{
    server.route(helloPath(), [this](const HttpRequest &r) { return hello(r); });
    server.route(byePath(), [this](const HttpRequest &r) { return bye(r); });
    server.route(expiredPath(), [this](const HttpRequest &r) { return expired(r); });
}

// Returns the error answer, or nullopt when the request may go on. The body is filled only in the
// nullopt case, so callers must test the result before reading it.
std::optional<HttpResponse> PanelEndpoints::rejectBadRequest(const HttpRequest &r, QJsonObject &body) const
{
    if (r.method != "POST")
        return answer({{"ok", false}, {"error", "method"}}, 405);
    if (QString::fromUtf8(r.header("x-lumora-key")) != m_key)
        return answer({{"ok", false}, {"error", "key"}}, 401);
    // Compares the beginning only, so "application/json; charset=utf-8" is accepted too.
    if (!r.header("content-type").startsWith("application/json"))
        return answer({{"ok", false}, {"error", "content-type"}}, 415);
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    // An empty body, malformed JSON and a top-level array all end here.
    if (!doc.isObject())
        return answer({{"ok", false}, {"error", "body"}}, 400);
    body = doc.object();
    return std::nullopt;
}

HttpResponse PanelEndpoints::hello(const HttpRequest &r)
{
    QJsonObject body;
    if (auto bad = rejectBadRequest(r, body))
        return *bad;
    if (!hasStrings(body, {"device_id", "user", "server_id", "platform", "model", "fcm_token", "app_version"})
        || !isInteger(body.value("exp_date")))
        return answer({{"ok", false}, {"error", "fields"}}, 400);
    // The mere presence of "playing" makes this a heartbeat, so {"playing": null} is refused
    // rather than treated as a greeting. A heartbeat's answer carries no inbox.
    if (body.contains("playing")) {
        // A heartbeat.
        if (!body.value("playing").isObject() || (body.contains("net") && !body.value("net").isObject()))
            return answer({{"ok", false}, {"error", "playing"}}, 400);
        return answer({{"ok", true}});
    }
    // A user's own inbox replaces the common one instead of adding to it, even when it is empty.
    const QString user = body.value("user").toString().toLower();
    return answer({{"ok", true}, {"inbox", m_userInbox.value(user, m_inbox)}, {"config_version", 1}});
}

HttpResponse PanelEndpoints::bye(const HttpRequest &r)
{
    QJsonObject body;
    if (auto bad = rejectBadRequest(r, body))
        return *bad;
    if (!hasStrings(body, {"device_id"}))
        return answer({{"ok", false}, {"error", "fields"}}, 400);
    return answer({{"ok", true}});
}

HttpResponse PanelEndpoints::expired(const HttpRequest &r)
{
    QJsonObject body;
    if (auto bad = rejectBadRequest(r, body))
        return *bad;
    if (!hasStrings(body, {"device_id", "user"}))
        return answer({{"ok", false}, {"error", "fields"}}, 400);
    const auto it = m_expired.constFind(body.value("user").toString().toLower());
    if (it == m_expired.constEnd())
        return answer({{"expired", false}});
    QJsonObject o{{"expired", true}, {"plan", it->plan}};
    // An expiry without a date leaves "exp" out instead of sending 0.
    if (it->exp > 0)
        o.insert("exp", double(it->exp));
    return answer(o);
}
