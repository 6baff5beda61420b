#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests and for the sample operator:
// routes by path, answers HEAD and byte ranges, can send chunked bodies, and
// takes faults per path (a status, a body, a delay, a stall, a cut after N bytes,
// a lying length, a refused connection, a body sent slowly). One request per connection.
struct HttpRequest
{
    QByteArray method;
    QString path;        // decoded path without the query
    QByteArray rawTarget; // the request target exactly as sent
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool chunked = false;      // send with Transfer-Encoding: chunked, no length
    bool acceptRanges = true;  // answer Range requests with 206
    // A stream sent at its own rate: `burstBytes` at once, then `paceBytes`
    // every `paceMs` (a fault's pacing takes the place of it).
    qint64 burstBytes = 0;
    qint64 paceBytes = 0;
    int paceMs = 0;

    static HttpResponse json(const QByteArray &body, int status = 200) { return {status, "application/json", body}; }
    static HttpResponse text(const QByteArray &body, int status = 200) { return {status, "text/plain", body}; }
    static HttpResponse notFound() { return {404, "text/html", "<html><body>Not Found</body></html>"}; }
};

struct HttpFault
{
    std::optional<int> status;        // replaces the status (body too when `body` is set)
    std::optional<QByteArray> body;   // replaces the body
    int delayMs = 0;                  // answer after this delay
    bool held = false;                // answer when the test calls releaseHeld()
    bool stall = false;               // never answer; keep the connection open
    qint64 cutAfter = -1;             // send this many body bytes, then close
    std::optional<qint64> contentLength; // a Content-Length that may lie
    bool refuse = false;              // close the connection without an answer
    qint64 paceBytes = 0;             // send the body this many bytes at a time…
    int paceMs = 0;                   // …with this pause between them; -1: each further
                                      // piece waits for releaseHeld()
    int times = -1;                   // how many requests it applies to; -1 for all
};

class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:<port>
    void close();
    // Goes away as a server that was shut down does: stops listening and drops
    // every open connection (streams in flight are cut). Tests of losses use it.
    void goDown();
    // Listens again on the port it had before goDown().
    bool comeBack();

    // Exact path, or a prefix when `path` ends with '/'.
    void route(const QString &path, Handler handler);

    // Exact path, or a prefix when `path` ends with '/' (an exact one comes first).
    void setFault(const QString &path, const HttpFault &fault);
    void clearFault(const QString &path);
    void clearFaults();

    // Every request received, in order.
    QList<HttpRequest> requests() const { return m_requests; }
    QList<HttpRequest> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Connections open now, whether a request came on them or not.
    int openConnections() const { return int(m_open.size()); }

    // Sends every answer held back (`held`) and the next piece of every body
    // paced with `paceMs` -1: a test decides when an answer comes, and a busy
    // machine cannot change the order of events or run a body's pieces together.
    void releaseHeld();

signals:
    void requestReceived(const QString &path);

private:
    void onConnection();
    void onReadyRead(QTcpSocket *s);
    void dispatch(QTcpSocket *s, HttpRequest req);
    void send(QTcpSocket *s, const HttpRequest &req, HttpResponse resp, const HttpFault *fault);
    Handler findHandler(const QString &path) const;
    void writePaced(QTcpSocket *s, QByteArray wire, qint64 offset, qint64 piece, int intervalMs);

    QTcpServer m_server;
    QMap<QString, Handler> m_routes;
    QHash<QString, HttpFault> m_faults;
    QList<HttpRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_open;
    struct HeldPiece
    {
        QPointer<QTcpSocket> socket;
        QByteArray wire;
        qint64 offset = 0;
        qint64 piece = 0;
    };
    QList<HeldPiece> m_heldPieces;
    QList<std::function<void()>> m_heldAnswers;
    quint16 m_downPort = 0;
};
