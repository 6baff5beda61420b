/*
 * Builds the addresses of an Xtream server and runs its requests as coroutines. A request goes
 * from requestURL() to fetch(), which reads the whole body under a size limit and two timeouts,
 * and then to a pool thread that turns it into a JsonDoc or a list of records. Failures come back
 * as XtreamError::network or badLogin, except for the guide and detail requests, which give an
 * empty value instead. The coroutines hold their own copy of the client, so the one they were
 * started from may be gone before they end. Stream addresses are only built here, not requested.
 */
#include "xtreamclient.h"

#include "cappednetwork.h"
#include "clock.h"
#include "xtreamsession.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <qcorofuture.h>
#include <qcoronetworkreply.h>
#include <simdjson.h>

namespace {

// A lying Content-Length must not decide how much memory is taken up front.
constexpr qint64 kMaxReserve = 64 * 1024 * 1024;
// simdjson may read this many bytes past the end of a text, so the body's buffer is kept that much
// larger than its data.
constexpr qint64 kPadding = qint64(simdjson::SIMDJSON_PADDING);
constexpr qint64 kReportEveryMs = 80;
// How far the network thread may read ahead of this reader. Without a bound
// it hands over everything the server sends as fast as it comes, and an
// answer without a length piles up in memory before any limit is checked.
constexpr qint64 kReadAhead = 1024 * 1024;

// The set for query keys and values. '&', '=' and '+' are not in it: left bare in a password they
// would end the parameter or be read as a space.
bool isUnreserved(uchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// The wider set for one path segment. '/', '?', '#' and '%' stay out of it, so a username "a/b"
// becomes "a%2Fb" and does not start a new segment.
bool isPathKept(uchar c)
{
    if (isUnreserved(c))
        return true;
    switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*':
    case '+': case ',': case ':': case '=': case '@':
        return true;
    default:
        return false;
    }
}

// Encodes the UTF-8 bytes, not the characters: "é" becomes "%C3%A9". A '%' is encoded too, so text
// that is already encoded would be encoded twice. Three bytes for each input byte is the longest
// result, hence the reserve.
template <typename Keep>
QByteArray percentEncode(const QString &text, Keep keep)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // Where char is signed, a byte from 0x80 up would be negative and `c >> 4` would index
        // before the start of `hex`.
        const uchar c = uchar(ch);
        if (keep(c)) {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        }
    }
    return out;
}

// The server's base address in its encoded form, or nothing.
std::optional<QByteArray> encodedBase(const ServerInfo &server)
{
    // Strict mode refuses a malformed address where the tolerant mode would try to repair it.
    const QUrl base(server.base(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return std::nullopt;
    const QString scheme = base.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // A path in the server's address is dropped, so requests start at the host's root. No slash is
    // left at the end, because the callers add their own.
    QByteArray out = base.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (out.endsWith('/'))
        out.chop(1);
    return out;
}

// Takes text that is already percent-encoded. Strict parsing turns down stray characters, so a bad
// piece gives no address instead of an altered one.
std::optional<QUrl> finish(const QByteArray &encoded)
{
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// The path is kind/username/password/id.ext, for example live/user/pass/42.ts. `ext` goes in as it
// stands, so callers pass a literal or what escExt() gave. toLatin1() loses nothing of the names,
// as esc() leaves only ASCII.
std::optional<QUrl> streamURL(const XtreamClient &c, const char *kind, qint64 id, const QString &ext)
{
    const auto base = encodedBase(c.server);
    if (!base)
        return std::nullopt;
    QByteArray text = *base;
    text += '/';
    text += kind;
    text += '/';
    text += XtreamClient::esc(c.creds.username).toLatin1();
    text += '/';
    text += XtreamClient::esc(c.creds.password).toLatin1();
    text += '/';
    text += QByteArray::number(id);
    text += '.';
    text += ext.toLatin1();
    return finish(text);
}

// Collects a body as it arrives, reporting progress at most every 0.08 s.
// A body that grows past `limit` stops the reply and is dropped at once.
struct BodyReader
{
    Clock *clock = nullptr;
    XtreamProgress progress;
    QByteArray body;
    qint64 length = -1; // announced length; -1 while unknown
    qint64 limit = 0;   // 0: none
    bool sized = false;
    // Once set, later calls of pull() do nothing, so the dropped body does not start to fill
    // again.
    bool stopped = false;
    qint64 lastReportMs = 0;

    // Appends everything the reply has ready. fetch() calls it on each readyRead and once more
    // after the end.
    void pull(QNetworkReply *reply)
    {
        if (stopped)
            return;
        // The length is looked up on the first pull, when the headers have arrived. A missing,
        // unreadable or zero length counts as unknown.
        if (!sized) {
            sized = true;
            bool ok = false;
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            length = ok && announced > 0 ? announced : -1;
            if (length > 0)
                body.reserve(qMin(length, kMaxReserve) + kPadding);
        }
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        const qint64 old = body.size();
        // Checked before the bytes are read, so the body never grows past the limit; a body of
        // exactly `limit` bytes still passes.
        if (limit > 0 && old + available > limit) {
            stopped = true;
            body = QByteArray();
            CappedNetworkAccessManager::stopTooLarge(reply);
            return;
        }
        const qint64 needed = old + available + kPadding;
        // The room after the data (capacity() also counts room at the front).
        const qint64 room = old + body.data_ptr().freeSpaceAtEnd();
        if (needed > room) {
            // Doubling keeps copies few while data comes in small pieces: with 1,100 needed and
            // room for 1,000, it asks for 2,000. A limit caps this at limit + kPadding, the most
            // that an accepted body can need.
            qint64 grown = qMax(needed, room * 2);
            if (limit > 0)
                grown = qMin(grown, qMax(needed, limit + kPadding));
            body.reserve(grown);
        }
        // The array is lengthened first so that read() can write straight into it, then cut to
        // what was really read. A failed read returns -1, counts as nothing, and leaves the
        // earlier bytes as they were.
        body.resize(old + available);
        const qint64 got = reply->read(body.data() + old, available);
        body.resize(old + qMax<qint64>(0, got));
        if (progress) {
            const qint64 now = clock->nowMs();
            if (now - lastReportMs > kReportEveryMs) {
                lastReportMs = now;
                progress(XtreamClient::progressFraction(body.size(), length));
            }
        }
    }
};

bool isTransportError(QNetworkReply::NetworkError e)
{
    // Connection, proxy and protocol failures; the 2xx and 4xx codes of the
    // enumeration stand for HTTP statuses, which are judged by number below.
    const int code = int(e);
    // A 404 arrives as ContentNotFoundError (203) and gives false; a reply ended by abort() is
    // OperationCanceledError (5) and gives true.
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

// One GET of the player API, the whole body read. Status 401/403 → badLogin,
// 500 and above → network, as for every request.
QCoro::Task<XtreamResult<QByteArray>> fetch(XtreamClient c, XtreamParams params, XtreamProgress progress)
{
    const auto url = c.requestURL(params);
    if (!url || !c.session || !c.session->nam())
        co_return XtreamError::network;

    QNetworkRequest request(*url);
    request.setRawHeader("User-Agent", c.session->userAgent());
    // This timeout runs out only when no bytes move for that long. The `resource` timer below
    // limits the whole request, so a server that keeps trickling data is cut off too.
    request.setTransferTimeout(c.session->requestTimeoutMs());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = c.session->nam()->get(request);
    // The coroutine may be resumed from inside one of the reply's own signals, where deleting it
    // directly would destroy the object that is still emitting.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->deleteLater();
    });
    // The body is read as it comes (below), so the network thread need not run ahead.
    reply->setReadBufferSize(kReadAhead);

    QTimer resource;
    resource.setSingleShot(true);
    // abort() makes the reply finish, which resumes the co_await below; the error check then
    // returns network.
    QObject::connect(&resource, &QTimer::timeout, reply, &QNetworkReply::abort);
    resource.start(c.session->resourceTimeoutMs());

    BodyReader reader;
    reader.clock = c.session->clock();
    reader.progress = std::move(progress);
    // Counting starts with the request, so the first report comes more than 80 ms after it.
    reader.lastReportMs = reader.clock->nowMs();
    reader.limit = CappedNetworkAccessManager::limitOf(reply);
    // The lambda refers to `reader` in the coroutine's frame, which stays in place while the
    // coroutine is suspended. The connection is cut right after the wait, before the last pull is
    // made by hand.
    const auto conn = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&reader, reply] {
        reader.pull(reply);
    });

    if (!reply->isFinished())
        co_await reply;
    QObject::disconnect(conn);
    resource.stop();

    if (isTransportError(reply->error()) || CappedNetworkAccessManager::answerTooLarge(reply))
        co_return XtreamError::network;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return XtreamError::network; // not an HTTP answer
    // Takes what arrived after the last readyRead. The length check that follows leaves out
    // answers with a Content-Encoding, whose announced length counts the packed bytes and not
    // those in `body`.
    reader.pull(reply);
    // A connection that closes before the announced length is a cut answer,
    // whatever the network layer made of it.
    if (reader.length > 0 && reply->rawHeader("Content-Encoding").isEmpty()
        && qint64(reader.body.size()) < reader.length)
        co_return XtreamError::network;
    // The fractions reported on the way stop at 0.98, so 1.0 tells that the body is complete. It
    // is sent before the status is judged: a refused login reports it too.
    if (reader.progress)
        reader.progress(1.0);

    // Other statuses pass their body on. A 404, for instance, succeeds or fails by whether its
    // body can be read as the expected data.
    const int code = status.toInt();
    if (code == 401 || code == 403)
        co_return XtreamError::badLogin;
    if (code >= 500)
        co_return XtreamError::network;
    co_return std::move(reader.body);
}

// Parsing runs on a pool thread so that a large answer does not block the caller's thread. The
// body is moved there, not copied, and one that does not parse is reported as network.
QCoro::Task<XtreamResult<JsonDoc>> fetchJson(XtreamClient c, XtreamParams params, XtreamProgress progress)
{
    auto body = co_await fetch(c, std::move(params), std::move(progress));
    if (!body)
        co_return body.error();
    // The future is named: gcc 12 destroys lambda temporaries inside a co_await twice.
    auto parsing = QtConcurrent::run([b = std::move(body).value()]() mutable {
        return JsonDoc::parse(std::move(b));
    });
    auto doc = co_await parsing;
    if (!doc)
        co_return XtreamError::network;
    co_return std::move(*doc);
}

// A list request read into records on a worker thread.
template <typename T>
QCoro::Task<XtreamResult<QList<T>>> fetchList(XtreamClient c, QString action, XtreamProgress progress,
                                             std::optional<QList<T>> (*read)(QByteArray))
{
    // `read` gets only the body, so the pool thread touches neither the client nor its session.
    // When it returns nothing the result is network; an empty list is a success.
    XtreamParams params;
    params.insert(QStringLiteral("action"), action);
    auto body = co_await fetch(c, std::move(params), std::move(progress));
    if (!body)
        co_return body.error();
    auto reading = QtConcurrent::run([b = std::move(body).value(), read]() mutable {
        return read(std::move(b));
    });
    auto list = co_await reading;
    if (!list)
        co_return XtreamError::network;
    co_return std::move(*list);
}

// Asks for at most four entries. A failed request and a channel without a guide both give an empty
// list.
QCoro::Task<QList<EpgEntry>> shortEPGImpl(XtreamClient c, qint64 streamId)
{
    // (Parameters built before the co_await: g++ 12 miscompiles braced lists inside it.)
    XtreamParams params;
    params.insert(QStringLiteral("action"), QStringLiteral("get_short_epg"));
    params.insert(QStringLiteral("stream_id"), QString::number(streamId));
    params.insert(QStringLiteral("limit"), QStringLiteral("4"));
    const auto doc = co_await c.json(std::move(params));
    if (!doc)
        co_return QList<EpgEntry>{};
    co_return XtreamClient::readShortEPG(doc->root());
}

// Any failure, a refused login included, gives a default VodDetail, which the caller cannot tell
// from an answer without details.
QCoro::Task<VodDetail> vodDetailImpl(XtreamClient c, qint64 id)
{
    XtreamParams params;
    params.insert(QStringLiteral("action"), QStringLiteral("get_vod_info"));
    params.insert(QStringLiteral("vod_id"), QString::number(id));
    const auto doc = co_await c.json(std::move(params));
    if (!doc)
        co_return VodDetail{};
    co_return XtreamClient::readVodDetail(doc->root());
}

QCoro::Task<SeriesDetail> seriesDetailImpl(XtreamClient c, qint64 id)
{
    XtreamParams params;
    params.insert(QStringLiteral("action"), QStringLiteral("get_series_info"));
    params.insert(QStringLiteral("series_id"), QString::number(id));
    const auto doc = co_await c.json(std::move(params));
    if (!doc)
        co_return SeriesDetail{};
    // simdjson elements point into their document, so `doc` has to stay alive until the details
    // have been read out of it.
    co_return XtreamClient::readSeriesDetail(doc->root());
}

} // namespace

// ---- addresses --------------------------------------------------------------

QString XtreamClient::esc(const QString &text)
{
    return QString::fromLatin1(percentEncode(text, isPathKept));
}

QString XtreamClient::escExt(const QString &ext)
{
    // A shortcut for the usual case: esc() would return the same text for "mp4". Anything longer
    // than 10 characters or with other signs is encoded, so "a/b" becomes "a%2Fb".
    if (!ext.isEmpty() && ext.size() <= 10) {
        bool plain = true;
        for (const QChar ch : ext) {
            const char16_t c = ch.unicode();
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        if (plain)
            return ext;
    }
    return esc(ext);
}

// The credentials come first, then the parameters in the map's order, as in
// "&action=get_vod_info&vod_id=42". Nothing is returned when the server's address is unusable,
// which fetch() reports as network.
std::optional<QUrl> XtreamClient::requestURL(const XtreamParams &params) const
{
    const auto base = encodedBase(server);
    if (!base)
        return std::nullopt;
    QByteArray text = *base + "/player_api.php?username=" + percentEncode(creds.username, isUnreserved)
                      + "&password=" + percentEncode(creds.password, isUnreserved);
    for (auto it = params.begin(); it != params.end(); ++it)
        text += '&' + percentEncode(it.key(), isUnreserved) + '=' + percentEncode(it.value(), isUnreserved);
    return finish(text);
}

// The channel as an HLS playlist; liveTSURL() addresses the same channel as a plain transport
// stream.
std::optional<QUrl> XtreamClient::liveURL(qint64 id) const
{
    return streamURL(*this, "live", id, QStringLiteral("m3u8"));
}

std::optional<QUrl> XtreamClient::liveTSURL(qint64 id) const
{
    return streamURL(*this, "live", id, QStringLiteral("ts"));
}

std::optional<QUrl> XtreamClient::movieURL(qint64 id, const QString &ext) const
{
    return streamURL(*this, "movie", id, escExt(ext));
}

// `id` is the episode's own, although the path says "series".
std::optional<QUrl> XtreamClient::episodeURL(qint64 id, const QString &ext) const
{
    return streamURL(*this, "series", id, escExt(ext));
}

// ---- requests ---------------------------------------------------------------

double XtreamClient::progressFraction(qint64 received, qint64 length)
{
    // With a known length, 5 MB of 10 MB gives 0.5. Without one the curve only nears the end: 2.5
    // MB gives about 0.63, and the cap of 0.95 is reached at about 7.5 MB. Both caps leave 1.0 to
    // fetch().
    if (length > 0)
        return qMin(0.98, double(received) / double(length));
    return qMin(0.95, 1.0 - std::exp(-double(received) / 2'500'000.0));
}

QCoro::Task<XtreamResult<JsonDoc>> XtreamClient::json(XtreamParams params) const
{
    return fetchJson(*this, std::move(params), {});
}

QCoro::Task<XtreamResult<JsonDoc>> XtreamClient::jsonWithProgress(XtreamParams params,
                                                                  XtreamProgress progress) const
{
    // Without a callback there is still a reader; it just reports to no one.
    return fetchJson(*this, std::move(params), progress ? std::move(progress) : XtreamProgress([](double) {}));
}

QCoro::Task<XtreamResult<QList<Category>>> XtreamClient::categories(const QString &action) const
{
    // Categories are read without progress reports; `action` chooses which section's categories
    // the server lists.
    return fetchList<Category>(*this, action, {}, &XtreamClient::readCategories);
}

QCoro::Task<XtreamResult<QList<LiveChannel>>> XtreamClient::liveStreams(XtreamProgress progress) const
{
    return fetchList<LiveChannel>(*this, QStringLiteral("get_live_streams"), std::move(progress),
                                  &XtreamClient::readLive);
}

QCoro::Task<XtreamResult<QList<VodItem>>> XtreamClient::vodStreams(XtreamProgress progress) const
{
    return fetchList<VodItem>(*this, QStringLiteral("get_vod_streams"), std::move(progress),
                              &XtreamClient::readVod);
}

QCoro::Task<XtreamResult<QList<SeriesItem>>> XtreamClient::seriesList(XtreamProgress progress) const
{
    return fetchList<SeriesItem>(*this, QStringLiteral("get_series"), std::move(progress),
                                 &XtreamClient::readSeries);
}

QCoro::Task<QList<EpgEntry>> XtreamClient::shortEPG(qint64 streamId) const
{
    // The work is in a free function taking the client by value: a member coroutine would keep
    // only `this`, which may dangle after the first suspension.
    return shortEPGImpl(*this, streamId);
}

QCoro::Task<VodDetail> XtreamClient::vodDetail(qint64 id) const
{
    return vodDetailImpl(*this, id);
}

QCoro::Task<SeriesDetail> XtreamClient::seriesDetail(qint64 id) const
{
    return seriesDetailImpl(*this, id);
}
