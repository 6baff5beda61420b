/*
 * Answers as one IPTV provider over HTTP: account checks and catalog actions as JSON, pictures,
 * and live, movie and episode streams. The constructor routes paths on m_http; handle() serves the
 * JSON and handleStream() the media, and both look the login up with find() and test it with
 * usable() before touching the catalog. The catalog is built at first need and dropped when its
 * size or style changes. onRequest() has to run before dispatch, because it arms the fault that
 * m_http then applies to the same request.
 */
#include "iptvserver.h"

#include "clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The query as PHP reads it: pairs split on '&' and '=', '+' is a blank,
// then %XX. The first occurrence of a name wins.
QHash<QString, QString> phpQuery(const QByteArray &target)
{
    QHash<QString, QString> out;
    const int q = target.indexOf('?');
    if (q < 0)
        return out;
    // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value.
    for (QByteArray pair : target.mid(q + 1).split('&')) {
        if (pair.isEmpty())
            continue;
        // Has to come before the %XX decoding: "p%2Bss%26word%3D1" must end as "p+ss&word=1", and
        // the other order would turn its plus into a blank.
        pair.replace('+', ' ');
        // The first "=" divides the pair, so "a=b=c" gives "b=c" for "a". A name without "=" is
        // kept with a null value.
        const int eq = pair.indexOf('=');
        const QString name = QUrl::fromPercentEncoding(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1));
        if (!out.contains(name))
            out.insert(name, value);
    }
    return out;
}

// Reads a number that may be stored as a JSON number or as text. Null, other types and text that
// doesn't parse all give 0, which usable() takes as not authorised or as no expiry.
qint64 jsonInt(const QJsonValue &v)
{
    if (v.isDouble())
        return qint64(v.toDouble());
    if (v.isString())
        return v.toString().toLongLong();
    return 0;
}

// Skips the first character, whatever it is: "s2" gives 2, while "s", "s0" and "sx" fall back to
// 1.
int serverNumber(const QString &id)
{
    bool ok = false;
    const int n = id.mid(1).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

CatalogStyle styleFor(int n)
{
    // s1 writes like PHP's defaults, s2 keeps UTF-8 but escapes slashes, the
    // rest write plain JSON and send every series' episodes as lists.
    if (n == 1)
        return {true, true, false};
    if (n == 2)
        return {true, false, false};
    // The values are positional, in CatalogStyle's order: escapeSlashes, escapeUnicode,
    // episodesAsLists. The markup stays empty.
    return {false, false, true};
}

} // namespace

// The number is read from m_id because the parameter has been moved from, and the style from
// m_number. Members initialise in declaration order, so m_id, m_number and m_style must be
// declared in that order.
IptvServer::IptvServer(QString id, QString name, QObject *parent)
    : QObject(parent), m_id(std::move(id)), m_name(std::move(name)), m_number(serverNumber(m_id)),
      m_style(styleFor(m_number))
{
    // Expiries count from the real time at construction, but usable() compares them with
    // nowSecs(), so a clock set on the server can carry an account across its expiry.
    m_accounts = defaultAccounts(m_number, QDateTime::currentSecsSinceEpoch());
    m_http.route(apiPath(), [this](const HttpRequest &req) { return handle(req); });
    m_http.route(QStringLiteral("/images/"), [this](const HttpRequest &req) { return m_pictures.answer(req); });
    for (const char *kind : {"/live/", "/movie/", "/series/"})
        m_http.route(QString::fromLatin1(kind), [this](const HttpRequest &req) { return handleStream(req); });
    // The benchmarks' 1080p clip (video only), over http as every stream: the players open nothing else.
    m_http.route(QStringLiteral("/bench/"), [this](const HttpRequest &req) {
        const QByteArray data = req.path == QLatin1String("/bench/hd.mp4") ? m_media.file(QStringLiteral("hd.mp4")) : QByteArray();
        return data.isNull() ? HttpResponse::notFound() : HttpResponse{200, "video/mp4", data};
    });
    // A queued connection could arm the fault too late for the request that asked for it.
    connect(&m_http, &HttpServer::requestReceived, this, &IptvServer::onRequest);
}

IptvServer::~IptvServer() = default;

bool IptvServer::listen(quint16 port)
{
    return m_http.listen(port);
}

// Logins that cover the cases of usable(), with numbers and texts mixed on purpose in the JSON
// fields. The result depends on n and now alone.
QList<IptvAccount> IptvServer::defaultAccounts(int n, qint64 now)
{
    const qint64 day = 86400;
    QList<IptvAccount> out;
    if (n == 1) {
        out << IptvAccount{"demo", "demo", "Active", QString::number(now + 365 * day), 1, "2"};
        out << IptvAccount{"tricky", "p+ss&word=1", "Active", QString::number(now + 90 * day), "1", "1"};
        out << IptvAccount{"expired", "expired", "Expired", QString::number(now - 30 * day), 1, "1"};
        // The status still says Active, so it is the past expiry alone that refuses this login.
        out << IptvAccount{"lapsed", "lapsed", "Active", double(now - 2 * day), 1, "1"};
        out << IptvAccount{"banned", "banned", "Banned", QString::number(now + 30 * day), 1, "1"};
        // Usable: the status compares without case, the text "1" counts as authorised, and a null
        // expiry reads as 0, meaning none.
        out << IptvAccount{"noexp", "noexp", "active", QJsonValue::Null, "1", QJsonValue::Null};
        // The same login is expired here and active on the servers with other numbers.
        out << IptvAccount{"split", "split", "Expired", QString::number(now - day), 1, "1"};
    } else {
        out << IptvAccount{QStringLiteral("demo%1").arg(n), QStringLiteral("demo%1").arg(n), "Active",
                           double(now + 180 * day), "1", 1};
        out << IptvAccount{"split", "split", "Active", QString::number(now + 60 * day), "1", "1"};
    }
    out << IptvAccount{"everywhere", "everywhere", "Active", QString::number(now + 200 * day), 1, "1"};
    return out;
}

// The reference holds until the next setCatalogSize() or setCatalogStyle(), which destroy the
// catalog. The image base is read from m_http at build time and kept until a rebuild.
const IptvCatalog &IptvServer::catalog()
{
    if (!m_catalog)
        m_catalog = std::make_unique<IptvCatalog>(m_size, quint32(m_number), m_http.baseUrl(), m_style);
    return *m_catalog;
}

void IptvServer::setCatalogSize(CatalogSize size)
{
    m_size = size;
    m_catalog.reset();
}

void IptvServer::setCatalogStyle(CatalogStyle style)
{
    m_style = style;
    m_catalog.reset();
}

// A second fault for the same action replaces the first. An empty action matches requests that
// name none, which are the account checks.
void IptvServer::setActionFault(const QString &action, const HttpFault &fault)
{
    m_actionFaults.insert(action, fault);
}

qint64 IptvServer::nowSecs() const
{
    return m_clock ? m_clock->nowSecs() : QDateTime::currentSecsSinceEpoch();
}

// Runs before the request is dispatched: an action fault becomes a one-time
// path fault, which the HTTP server then applies (delays, stalls, cuts and
// lying lengths included).
void IptvServer::onRequest(const QString &path)
{
    if (path != apiPath() || m_actionFaults.isEmpty())
        return;
    // The signal carries just the path, so the query comes from the newest recorded request.
    const QList<HttpRequest> requests = m_http.requests();
    if (requests.isEmpty())
        return;
    const QString action = phpQuery(requests.constLast().rawTarget).value(QStringLiteral("action"));
    auto it = m_actionFaults.find(action);
    if (it == m_actionFaults.end())
        return;
    // Copied before the count is touched, since the erase below ends the iterator.
    HttpFault once = *it;
    once.times = 1;
    // A count of 3 goes to 2, then 1, and the third match removes the entry. A count of 0 or less
    // is never lowered, so that fault hits every matching request.
    if (it->times > 0 && --it->times == 0)
        m_actionFaults.erase(it);
    m_http.setFault(apiPath(), once);
}

// Both texts must match exactly, case included. The pointer leads into m_accounts, so it must not
// be kept across a change of that list.
const IptvAccount *IptvServer::find(const QString &user, const QString &password) const
{
    for (const IptvAccount &a : m_accounts)
        if (a.username == user && a.password == password)
            return &a;
    return nullptr;
}

// Needs auth 1, an empty or active status, and an expiry that is absent or still ahead. In the
// very second of its expiry an account is already refused.
bool IptvServer::usable(const IptvAccount &a) const
{
    const bool authorised = jsonInt(a.auth) == 1;
    const bool active = a.status.isEmpty() || a.status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0;
    const qint64 exp = jsonInt(a.expDate);
    return authorised && active && (exp <= 0 || exp > nowSecs());
}

// Describes the account without judging it: an expired one still gets its full details, and a null
// pointer gives just auth 0. The auth, exp_date and max_connections values go out in their stored
// JSON type.
QByteArray IptvServer::accountCheck(const IptvAccount *a) const
{
    if (!a)
        return QByteArrayLiteral("{\"user_info\":{\"auth\":0}}");
    // Read once so that the three times derived from it agree.
    const qint64 now = nowSecs();
    const QJsonObject user{
        {"username", a->username},
        {"password", a->password},
        {"message", "Bienvenido"},
        {"auth", a->auth},
        {"status", a->status},
        {"exp_date", a->expDate},
        {"is_trial", "0"},
        {"active_cons", "0"},
        {"created_at", QString::number(now - 400 * 86400)},
        {"max_connections", a->maxConnections},
        {"allowed_output_formats", QJsonArray{"m3u8", "ts"}},
    };
    const QJsonObject server{
        {"url", "127.0.0.1"},
        {"port", QString::number(port())},
        {"https_port", ""},
        {"server_protocol", "http"},
        {"rtmp_port", ""},
        {"timezone", "UTC"},
        {"timestamp_now", double(now)},
        {"time_now", QDateTime::fromSecsSinceEpoch(now, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss")},
    };
    return QJsonDocument(QJsonObject{{"user_info", user}, {"server_info", server}}).toJson(QJsonDocument::Compact);
}

// The long lists, to which the chunking and padding settings apply.
bool IptvServer::isListAction(const QString &action)
{
    return action == QLatin1String("get_live_streams") || action == QLatin1String("get_vod_streams")
           || action == QLatin1String("get_series");
}

// Without an action the answer describes the account even if it is unusable. With one, an unknown
// login gets the auth 0 body and a known but unusable one gets its details with status 403.
HttpResponse IptvServer::handle(const HttpRequest &req)
{
    const QHash<QString, QString> q = phpQuery(req.rawTarget);
    const QString action = q.value(QStringLiteral("action"));
    const IptvAccount *account = find(q.value(QStringLiteral("username")), q.value(QStringLiteral("password")));
    if (action.isEmpty())
        return HttpResponse::json(accountCheck(account));
    if (!account)
        return HttpResponse::json(accountCheck(nullptr));
    if (!usable(*account))
        return HttpResponse::json(accountCheck(account), 403);

    const IptvCatalog &c = catalog();
    if (action == QLatin1String("get_live_categories"))
        return HttpResponse::json(c.liveCategories());
    if (action == QLatin1String("get_vod_categories"))
        return HttpResponse::json(c.vodCategories());
    if (action == QLatin1String("get_series_categories"))
        return HttpResponse::json(c.seriesCategories());
    if (isListAction(action)) {
        HttpResponse r = HttpResponse::json(action == QLatin1String("get_live_streams")  ? c.liveStreams()
                                            : action == QLatin1String("get_vod_streams") ? c.vodStreams()
                                                                                         : c.seriesList());
        r.chunked = m_chunkedLists;
        // Pads up to the wanted size: a body of 100 bytes with a setting of 250 gains 150 blanks,
        // and a longer body is left alone. The append changes this response's own copy, not the
        // list the catalog keeps.
        if (m_oversizedLists > r.body.size())
            r.body.append(QByteArray(m_oversizedLists - r.body.size(), ' ')); // still valid JSON
        return r;
    }
    if (action == QLatin1String("get_short_epg")) {
        // A missing limit means 4. Others are clamped, so "200" gives 50 and "-3" gives 0, as does
        // text that is no number.
        const QString limit = q.value(QStringLiteral("limit"));
        return HttpResponse::json(c.shortEpg(q.value(QStringLiteral("stream_id")).toLongLong(),
                                             limit.isEmpty() ? 4 : qBound(0, limit.toInt(), 50), nowSecs()));
    }
    if (action == QLatin1String("get_vod_info"))
        return HttpResponse::json(c.vodInfo(q.value(QStringLiteral("vod_id")).toLongLong()));
    if (action == QLatin1String("get_series_info"))
        return HttpResponse::json(c.seriesInfo(q.value(QStringLiteral("series_id")).toLongLong()));
    // An unknown action gets an empty list rather than an error.
    return HttpResponse::json("[]");
}

namespace {

HttpResponse streamError(int status)
{
    return {status, "text/plain", QByteArray()};
}

// "<digits>" as a non-negative id, or -1.
qint64 idOf(const QByteArray &text)
{
    // Fifteen digits fit a qint64 with room to spare, so the conversion can't overflow. The -1
    // lies outside every id range of the catalog.
    if (text.isEmpty() || text.size() > 15)
        return -1;
    for (const char ch : text)
        if (ch < '0' || ch > '9')
            return -1;
    return text.toLongLong();
}

} // namespace

// A movie asked for as HLS: a short stream with a WebVTT subtitle rendition.
// Its master playlist stands for every movie; the playlists it names, the
// cues and the segments are found relative to it.
HttpResponse IptvServer::hlsMovieFile(const QByteArray &file, bool isMovie)
{
    // Names are matched against this fixed set before being joined to the folder, so one with a
    // slash in it finds nothing.
    static const QRegularExpression part(QStringLiteral("^(video\\.m3u8|subs\\.m3u8|eng\\.vtt|v\\d{3}\\.ts)$"));
    QString name;
    // "1000001.m3u8" names a known movie and gets the master playlist. "video.m3u8" has no numeric
    // id, so isMovie is false and the pattern picks it up.
    if (isMovie && file.endsWith(".m3u8"))
        name = QStringLiteral("master.m3u8");
    else if (part.match(QString::fromLatin1(file)).hasMatch())
        name = QString::fromLatin1(file);
    const QByteArray data = name.isEmpty() ? QByteArray() : m_media.file(QStringLiteral("hls-vtt/") + name);
    if (data.isNull())
        return HttpResponse::notFound();
    const QByteArray type = name.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl"
                            : name.endsWith(QLatin1String(".vtt")) ? "text/vtt"
                                                                   : "video/mp2t";
    return {200, type, data};
}

// Checks the shape of the path, then the login (401), its state (403) and the player's agent if
// required (403), and only then looks for the media.
HttpResponse IptvServer::handleStream(const HttpRequest &req)
{
    // Split the raw path first: a password may hold an encoded "/".
    QByteArray raw = req.rawTarget;
    if (const int q = raw.indexOf('?'); q >= 0)
        raw.truncate(q);
    // "/live/tricky/p+ss%26word%3D1/7.ts" gives five parts. A plus in a path stays a plus, unlike
    // in phpQuery().
    const QList<QByteArray> parts = raw.split('/'); // "", kind, user, password, file[, segment]
    if (parts.size() < 5 || parts.size() > 6)
        return HttpResponse::notFound();
    const QByteArray kind = parts.at(1);
    const IptvAccount *account = find(QUrl::fromPercentEncoding(parts.at(2)), QUrl::fromPercentEncoding(parts.at(3)));
    if (!account)
        return streamError(401);
    if (!usable(*account))
        return streamError(403);
    if (m_requireAgent && !req.header("user-agent").startsWith("Lumora/"))
        return streamError(403);

    const IptvCatalog &c = catalog();
    const QByteArray file = parts.at(4);
    const int dot = file.lastIndexOf('.');
    // With six parts the fifth is the bare channel id, as in "/live/user/password/7/12.ts". With
    // five it is the text before the last dot, and a name without a dot gives -1.
    const qint64 id = idOf(parts.size() == 6 ? file : dot < 0 ? QByteArray() : file.left(dot));
    const QByteArray ext = dot < 0 ? QByteArray() : file.mid(dot + 1);

    if (kind == "live") {
        if (!c.hasChannel(id))
            return HttpResponse::notFound();
        const qint64 nowMs = m_clock ? m_clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
        if (parts.size() == 6) { // a segment of the window: "<seq>.ts"
            const QByteArray seg = parts.at(5);
            // Anything but digits followed by ".ts" becomes -1 and ends as not found.
            const qint64 seq = seg.endsWith(".ts") ? idOf(seg.chopped(3)) : -1;
            const QByteArray data = seq >= 0 ? m_media.segment(seq) : QByteArray();
            if (data.isNull())
                return HttpResponse::notFound();
            return {200, "video/mp2t", data};
        }
        if (ext == "m3u8") {
            const QByteArray list = m_media.livePlaylist(id, nowMs);
            if (list.isNull())
                return HttpResponse::notFound();
            HttpResponse r{200, "application/vnd.apple.mpegurl", list};
            // The list depends on the time, so ranges fetched at different moments might not fit
            // together.
            r.acceptRanges = false;
            return r;
        }
        if (ext == "ts") {
            const QByteArray data = m_media.file(QStringLiteral("live.ts"));
            if (data.isNull())
                return HttpResponse::notFound();
            // At the clip's own rate after a short head start and without a
            // length, as a live source sends it.
            HttpResponse r{200, "video/mp2t", data};
            r.acceptRanges = false;
            r.chunked = true;
            // Spreads the file over about 120 seconds. With 12,000,000 bytes that is 100,000 a
            // second: 200,000 at once, then 10,000 every 100 ms.
            const qint64 perSecond = data.size() / 120;
            r.burstBytes = perSecond * 2;
            r.paceBytes = perSecond / 10;
            r.paceMs = 100;
            return r;
        }
        return HttpResponse::notFound();
    }
    // Just live streams have a sixth part.
    if (parts.size() != 5)
        return HttpResponse::notFound();
    // The names inside the HLS playlists, such as "v001.ts", carry no movie id, so they arrive
    // here through the failed hasMovie() test.
    if (kind == "movie" && (ext == "m3u8" || !c.hasMovie(id)))
        return hlsMovieFile(file, c.hasMovie(id));
    QString name;
    // Tested before the general movie case, so this movie is sent as MP4 even when ".mkv" is asked
    // for. Further down, episode ids come in blocks of 64 per series from 5,000,000: 5,000,064 to
    // 5,000,127 belong to series 1, and the block before it gives 0, which is no series.
    if (kind == "movie" && id == IptvCatalog::hdMovieId() && c.hasMovie(id))
        name = QStringLiteral("movie1080.mp4");
    else if (kind == "movie" && c.hasMovie(id))
        name = ext == "mkv" ? QStringLiteral("vod.mkv") : QStringLiteral("vod.mp4");
    else if (kind == "series" && id >= 5'000'000 && c.hasSeries((id - 5'000'000) / 64))
        name = QStringLiteral("episode.mp4");
    if (name.isEmpty())
        return HttpResponse::notFound();
    const QByteArray data = m_media.file(name);
    if (data.isNull())
        return HttpResponse::notFound();
    // The type follows the file chosen, not the extension in the request.
    return {200, name.endsWith(QLatin1String(".mkv")) ? QByteArray("video/x-matroska") : QByteArray("video/mp4"), data};
}
