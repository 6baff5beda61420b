#pragma once

#include "contentrecords.h"
#include "jsondoc.h"
#include "panelrecords.h"
#include "xtreamerror.h"

#include <QMap>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <string_view>

class XtreamSession;

namespace simdjson::dom {
class element;
class object;
} // namespace simdjson::dom

// The parameters of one player-API request besides the credentials.
using XtreamParams = QMap<QString, QString>;
// Transfer progress, 0 to 1; called on the main thread.
using XtreamProgress = std::function<void(double)>;

// The client of one IPTV server's player API (/player_api.php) for one
// account: a plain value, built on the spot from a server and credentials.
// Requests and stream addresses carry the password: nothing here prints
// them, and callers must not either.
//
// The coroutines copy the client, so it may be a temporary.
struct XtreamClient
{
    ServerInfo server;
    Credentials creds;
    XtreamSession *session = nullptr;

    // ---- requests ---------------------------------------------------------

    // GET with the parameters; the parsed answer. 401/403 → badLogin; 5xx,
    // transport failures, time-outs and bodies that are not JSON → network;
    // any other status gives the body's JSON (a 404 with a JSON body reads).
    QCoro::Task<XtreamResult<JsonDoc>> json(XtreamParams params = {}) const;
    // The same for large answers, with progress reports at most every 0.08 s
    // and a final 1.0 once the whole body is in.
    QCoro::Task<XtreamResult<JsonDoc>> jsonWithProgress(XtreamParams params, XtreamProgress progress) const;

    // The account check of this server (no action).
    QCoro::Task<XtreamResult<AccountInfo>> login() const;
    // Asks every server at once and waits for all of them: the preferred
    // server's success, else the first success in list order; else expired
    // before network before badLogin. noServers, without a request, when the
    // list is empty.
    static QCoro::Task<XtreamResult<AccountInfo>> login(XtreamSession *session, Credentials creds,
                                                        QList<ServerInfo> servers,
                                                        std::optional<QString> preferred);

    // Catalog requests. The answer is read into records on a worker thread.
    // An answer that is not a list (an account-check object, an error page
    // in JSON) or a list that holds entries of which none reads fails with
    // network, so a catalog is never replaced by an empty one by mistake; a
    // genuine [] is an empty list.
    QCoro::Task<XtreamResult<QList<Category>>> categories(const QString &action) const;
    QCoro::Task<XtreamResult<QList<LiveChannel>>> liveStreams(XtreamProgress progress = {}) const;
    QCoro::Task<XtreamResult<QList<VodItem>>> vodStreams(XtreamProgress progress = {}) const;
    QCoro::Task<XtreamResult<QList<SeriesItem>>> seriesList(XtreamProgress progress = {}) const;

    // These never fail: any failure gives the empty result.
    QCoro::Task<QList<EpgEntry>> shortEPG(qint64 streamId) const;
    QCoro::Task<VodDetail> vodDetail(qint64 id) const;
    QCoro::Task<SeriesDetail> seriesDetail(qint64 id) const;

    // ---- addresses ----------------------------------------------------------

    // base/player_api.php?username=…&password=…&<params>, every name and value
    // percent-encoded by hand ("+" travels as %2B and arrives as "+").
    std::optional<QUrl> requestURL(const XtreamParams &params) const;

    std::optional<QUrl> liveURL(qint64 id) const;
    std::optional<QUrl> liveTSURL(qint64 id) const;
    std::optional<QUrl> movieURL(qint64 id, const QString &ext) const;
    std::optional<QUrl> episodeURL(qint64 id, const QString &ext) const;

    // One path segment: everything but letters, digits and -._~!$&'()*+,:=@
    // as upper-case %XX of the UTF-8 bytes.
    static QString esc(const QString &text);
    // An extension of 1 to 10 ASCII letters and digits as it is; any other
    // escaped as a path segment, so that "mp4?x" or "../x" cannot change the
    // address.
    static QString escExt(const QString &ext);

    // ---- readers (pure; any thread) ---------------------------------------

    // Tolerant field readers on any JSON object: texts and numbers cross
    // over, anything unreadable is "" or 0.
    static QString str(const simdjson::dom::object &obj, std::string_view key);
    static qint64 integer(const simdjson::dom::object &obj, std::string_view key);
    // The same on a bare value.
    static QString strValue(simdjson::dom::element v);
    static qint64 intValue(simdjson::dom::element v);

    // List answers. Nothing when the top level is not an array, when an
    // element is not an object, or when a non-empty list yields no entry.
    static std::optional<QList<Category>> parseCategories(simdjson::dom::element root);
    static std::optional<QList<LiveChannel>> parseLive(simdjson::dom::element root);
    static std::optional<QList<VodItem>> parseVod(simdjson::dom::element root);
    static std::optional<QList<SeriesItem>> parseSeries(simdjson::dom::element root);

    // Body to records in one go (parse, drop the body, read). What the
    // catalog requests run on a worker thread.
    static std::optional<QList<Category>> readCategories(QByteArray body);
    static std::optional<QList<LiveChannel>> readLive(QByteArray body);
    static std::optional<QList<VodItem>> readVod(QByteArray body);
    static std::optional<QList<SeriesItem>> readSeries(QByteArray body);

    // The answers of the three fetch operations; wrong shapes give empty results.
    static QList<EpgEntry> readShortEPG(simdjson::dom::element root);
    static VodDetail readVodDetail(simdjson::dom::element root);
    static SeriesDetail readSeriesDetail(simdjson::dom::element root);
    // An account-check answer, the expiry compared with `nowMs`.
    static XtreamResult<AccountInfo> readLogin(simdjson::dom::element root, const ServerInfo &server,
                                               qint64 nowMs);

    // The first `n` user-perceived characters of a text.
    static QString firstChars(const QString &text, int n);
    // An EPG title: strict standard base64 of UTF-8 is decoded, anything else
    // stays as received.
    static QString decodeTitle(const QString &text);

    // Fraction reported for `received` bytes of a body announced as `length`
    // (0 or less: unknown).
    static double progressFraction(qint64 received, qint64 length);
};
