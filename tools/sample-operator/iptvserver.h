#pragma once

#include "httpserver.h"
#include "iptvcatalog.h"
#include "samplepictures.h"
#include "streammedia.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class Clock;

// An account of one IPTV server. `auth`, `expDate` and `maxConnections` are
// sent exactly as given, so a test can pick the shapes servers use (auth 1
// or "1", exp_date as text, number or null).
struct IptvAccount
{
    QString username;
    QString password;
    QString status = QStringLiteral("Active");
    QJsonValue expDate;                               // Unix seconds as text or number, or null
    QJsonValue auth = 1;
    QJsonValue maxConnections = QStringLiteral("1");
};

// One IPTV server of the sample operator, on a port of its own, speaking the
// player API (/player_api.php, GET and HEAD) over a generated catalog:
// the account check, the categories and lists of the three sections, the
// short EPG and the movie and series details. The query is decoded the way
// PHP does it ("+" is a blank), so a client must send "+" as %2B.
//
// It also serves the pictures its catalog names (/images/…, see SamplePictures).
//
// Wrong credentials get {"user_info":{"auth":0}} with status 200 for every
// action, as many real servers answer; an account that is not usable
// (expired, banned, not authorised) gets 403 on the catalog actions.
class IptvServer : public QObject
{
    Q_OBJECT
public:
    // A server's id "sN" picks its default accounts and its writing style.
    IptvServer(QString id, QString name, QObject *parent = nullptr);
    ~IptvServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return m_http.port(); }
    QString baseUrl() const { return m_http.baseUrl(); }
    QString id() const { return m_id; }
    QString name() const { return m_name; }
    HttpServer &http() { return m_http; }

    QList<IptvAccount> accounts() const { return m_accounts; }
    void setAccounts(QList<IptvAccount> accounts) { m_accounts = std::move(accounts); }
    void addAccount(IptvAccount account) { m_accounts.append(std::move(account)); }

    // The catalog, made on first use with this server's address for images.
    const IptvCatalog &catalog();
    void setCatalogSize(CatalogSize size);
    void setCatalogStyle(CatalogStyle style);
    CatalogStyle catalogStyle() const { return m_style; }

    // The list answers (channels, movies, series) with Transfer-Encoding:
    // chunked instead of a Content-Length, as many servers send them: the
    // client then cannot tell how much is still to come. Off by default.
    void setChunkedLists(bool chunked) { m_chunkedLists = chunked; }
    bool chunkedLists() const { return m_chunkedLists; }
    static bool isListAction(const QString &action);
    // The list answers padded with blanks to this many bytes (0: as they are),
    // as a broken or hostile server may send a gigabyte.
    void setOversizedLists(qint64 bytes) { m_oversizedLists = bytes; }

    // "Now" for expiry checks and the EPG; the wall clock unless set.
    void setClock(Clock *clock) { m_clock = clock; }

    // A fault for the requests of one action ("" for the account check), in
    // place of the answer; `times` counts as for path faults. While any is
    // set, it takes the place of a path fault on /player_api.php.
    void setActionFault(const QString &action, const HttpFault &fault);
    void clearActionFaults() { m_actionFaults.clear(); }

    // Streams, for every catalog id and only with an account's user name and
    // password in the path (401 for unknown ones, 403 for an unusable account):
    //   /live/<u>/<p>/<id>.m3u8   a live HLS window moving with the clock
    //   /live/<u>/<p>/<id>/<seq>.ts  its segments
    //   /live/<u>/<p>/<id>.ts     the live clip, sent at its own rate
    //   /movie/<u>/<p>/<id>.<ext>, /series/<u>/<p>/<episode id>.<ext>  files with byte ranges
    //     (the movie IptvCatalog::hdMovieId() in 1920x1080, the others in 640x360)
    //   /movie/<u>/<p>/<id>.m3u8  a short HLS movie with a WebVTT subtitle rendition
    //                             (its playlists, cues and segments beside it)
    // from the media folder made by scripts/make-media (404 without one).
    // Path faults of http() apply to them as to any path.
    void setMediaDir(const QString &dir) { m_media.setDir(dir); }
    QString mediaDir() const { return m_media.dir(); }
    // Answers 403 to a stream request whose User-Agent does not begin with "Lumora/".
    void setRequireAppAgent(bool on) { m_requireAgent = on; }

    // The default accounts of server number `n` (1 for "s1"), relative to `nowSecs`.
    static QList<IptvAccount> defaultAccounts(int n, qint64 nowSecs);
    static QString apiPath() { return QStringLiteral("/player_api.php"); }

private:
    HttpResponse handle(const HttpRequest &req);
    HttpResponse handleStream(const HttpRequest &req);
    HttpResponse hlsMovieFile(const QByteArray &file, bool isMovie);
    void onRequest(const QString &path);
    const IptvAccount *find(const QString &user, const QString &password) const;
    bool usable(const IptvAccount &a) const;
    QByteArray accountCheck(const IptvAccount *a) const;
    qint64 nowSecs() const;

    QString m_id;
    QString m_name;
    int m_number = 1;
    HttpServer m_http;
    QList<IptvAccount> m_accounts;
    CatalogSize m_size;
    CatalogStyle m_style;
    std::unique_ptr<IptvCatalog> m_catalog;
    Clock *m_clock = nullptr;
    QHash<QString, HttpFault> m_actionFaults;
    bool m_chunkedLists = false;
    qint64 m_oversizedLists = 0;
    SamplePictures m_pictures;
    bool m_requireAgent = false;
    StreamMedia m_media;
};
