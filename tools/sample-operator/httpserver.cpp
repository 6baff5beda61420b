/*
 * Accepts loopback connections, reads one request from each and answers it through the handler
 * routed for its path, altered by any fault set there. Bytes gather per socket in m_buffers until
 * head and body are whole; the request is then logged, announced and dispatched, and send() turns
 * the response into wire bytes, sent at once or in paced pieces. Work put on hold waits in
 * m_heldAnswers and m_heldPieces until releaseHeld(). Delayed work keeps its socket in a QPointer,
 * since the client may leave first.
 */
#include "httpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Unlisted codes still get a phrase, so a fault may set a number that is not here.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// "bytes=a-b", "bytes=a-", "bytes=-n" → [from, to] inclusive, or nothing.
std::optional<QPair<qint64, qint64>> parseRange(const QByteArray &h, qint64 size)
{
    // Several ranges in one header give nothing, which send() answers with 416.
    if (!h.startsWith("bytes=") || h.contains(','))
        return std::nullopt;
    const QByteArray spec = h.mid(6).trimmed();
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool ok1 = true, ok2 = true;
    const QByteArray a = spec.left(dash), b = spec.mid(dash + 1);
    qint64 from, to;
    // The last n bytes: with size 10, "-3" gives 7 to 9, and "-50" is clamped to 0 to 9.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&ok2);
        if (!ok2 || n <= 0)
            return std::nullopt;
        from = qMax<qint64>(0, size - n);
        to = size - 1;
    } else {
        from = a.toLongLong(&ok1);
        // With size 10, both "4-" and "4-99" end at 9.
        to = b.isEmpty() ? size - 1 : qMin(size - 1, b.toLongLong(&ok2));
    }
    // An empty body satisfies no range: size 0 makes `to` -1, which is below `from`.
    if (!ok1 || !ok2 || from < 0 || from > to || from >= size)
        return std::nullopt;
    return qMakePair(from, to);
}

} // namespace

HttpServer::HttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onConnection);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const { return m_server.serverPort(); }

QString HttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpServer::close() { m_server.close(); }

void HttpServer::goDown()
{
    // Read before close(), after which serverPort() is 0. A second goDown() keeps the port
    // remembered by the first.
    if (m_server.isListening())
        m_downPort = m_server.serverPort();
    m_server.close();
    // Finds the sockets because onConnection() made them direct children of this object.
    for (QTcpSocket *s : findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        m_buffers.remove(s);
        m_open.remove(s);
        // Must come before abort(), which emits disconnected and would run the cleanup of
        // onConnection() a second time.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

bool HttpServer::comeBack()
{
    // False when no port was remembered or when the port cannot be bound again.
    return m_server.isListening() || (m_downPort != 0 && listen(m_downPort));
}

void HttpServer::route(const QString &path, Handler handler) { m_routes.insert(path, std::move(handler)); }

void HttpServer::setFault(const QString &path, const HttpFault &fault) { m_faults.insert(path, fault); }
void HttpServer::clearFault(const QString &path) { m_faults.remove(path); }
void HttpServer::clearFaults() { m_faults.clear(); }

QList<HttpRequest> HttpServer::requests(const QString &path) const
{
    QList<HttpRequest> out;
    for (const HttpRequest &r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

void HttpServer::onConnection()
{
    // One newConnection signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        s->setParent(this);
        m_open.insert(s);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_open.remove(s);
            m_buffers.remove(s);
            s->deleteLater();
        });
    }
}

void HttpServer::onReadyRead(QTcpSocket *s)
{
    QByteArray &buf = m_buffers[s];
    if (buf.isNull())
        buf = QByteArray("");
    buf += s->readAll();
    const int headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() takes off below.
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    if (lines.isEmpty())
        return;
    HttpRequest req;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() < 2) {
        s->disconnectFromHost();
        return;
    }
    req.method = first.at(0);
    req.rawTarget = first.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qint64 length = req.headers.value("content-length").toLongLong();
    // Nothing is consumed until all is there: with headEnd 100 and length 20 the buffer needs 124
    // bytes. The head is parsed again at each arrival.
    if (buf.size() - (headEnd + 4) < length)
        return; // wait for the rest of the body
    req.body = buf.mid(headEnd + 4, length);
    m_buffers[s] = QByteArray("");
    // One request per connection: bytes that come later are no longer parsed.
    disconnect(s, &QTcpSocket::readyRead, this, nullptr);

    // Split before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1" has the
    // path "/a?b".
    const int q = req.rawTarget.indexOf('?');
    req.path = QUrl::fromPercentEncoding(q < 0 ? req.rawTarget : req.rawTarget.left(q));
    if (q >= 0)
        req.query = QUrlQuery(QString::fromLatin1(req.rawTarget.mid(q + 1)));
    // Logged before faults are looked up, so refused and stalled requests count too. A directly
    // connected slot can still set a fault for this very request.
    m_requests.append(req);
    emit requestReceived(req.path);
    dispatch(s, std::move(req));
}

HttpServer::Handler HttpServer::findHandler(const QString &path) const
{
    auto it = m_routes.find(path);
    if (it != m_routes.end())
        return it.value();
    // Longest prefix route.
    Handler best;
    // With "/a/" and "/a/b/" routed, "/a/b/c" takes the second. No match returns an empty Handler,
    // which dispatch() turns into a 404.
    qsizetype bestLen = -1;
    for (auto r = m_routes.begin(); r != m_routes.end(); ++r) {
        if (r.key().endsWith(QLatin1Char('/')) && path.startsWith(r.key()) && r.key().size() > bestLen) {
            best = r.value();
            bestLen = r.key().size();
        }
    }
    return best;
}

void HttpServer::dispatch(QTcpSocket *s, HttpRequest req)
{
    std::optional<HttpFault> fault;
    auto f = m_faults.find(req.path);
    if (f == m_faults.end()) {
        // The longest prefix fault.
        for (auto p = m_faults.begin(); p != m_faults.end(); ++p)
            if (p.key().endsWith(QLatin1Char('/')) && req.path.startsWith(p.key())
                && (f == m_faults.end() || p.key().size() > f.key().size()))
                f = p;
    }
    if (f != m_faults.end()) {
        // Copied first, because the entry may be erased on the next lines. With `times` 2 the
        // second request still gets the fault and removes it.
        fault = f.value();
        if (f->times > 0 && --f->times == 0)
            m_faults.erase(f);
    }
    if (fault && fault->refuse) {
        s->abort();
        return;
    }
    if (fault && fault->stall)
        return; // the socket stays open until the client gives up

    HttpResponse resp;
    // The handler runs even when the fault replaces its status and body, so its side effects still
    // happen.
    if (Handler h = findHandler(req.path))
        resp = h(req);
    else
        resp = HttpResponse::notFound();
    if (fault) {
        if (fault->status)
            resp.status = *fault->status;
        if (fault->body)
            resp.body = *fault->body;
    }
    if (fault && (fault->delayMs > 0 || fault->held)) {
        // The response is already computed; only its sending waits. If the socket is deleted
        // meanwhile, the pointer turns null and the answer is dropped.
        QPointer<QTcpSocket> ps(s);
        const HttpFault copy = *fault;
        auto answer = [this, ps, req, resp, copy] {
            if (ps)
                send(ps, req, resp, &copy);
        };
        if (fault->held)
            m_heldAnswers.append(answer);
        else
            QTimer::singleShot(fault->delayMs, this, answer);
        return;
    }
    send(s, req, std::move(resp), fault ? &*fault : nullptr);
}

void HttpServer::send(QTcpSocket *s, const HttpRequest &req, HttpResponse resp, const HttpFault *fault)
{
    QByteArray body = resp.body;
    int status = resp.status;
    QList<QPair<QByteArray, QByteArray>> headers = resp.headers;
    const bool head = req.method == "HEAD";

    // Runs after the fault's status is applied, so a forced 404 ignores Range.
    if (status == 200 && resp.acceptRanges) {
        headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
        const QByteArray range = req.header("range");
        if (!range.isEmpty() && !resp.chunked) {
            if (auto r = parseRange(range, body.size())) {
                status = 206;
                // The total is taken before the body is cut: "bytes=2-5" of 10 bytes gives "bytes
                // 2-5/10" and leaves 4 bytes.
                headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes ") + QByteArray::number(r->first) + '-'
                                                     + QByteArray::number(r->second) + '/'
                                                     + QByteArray::number(body.size())));
                body = body.mid(r->first, r->second - r->first + 1);
            } else {
                status = 416;
                headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(body.size())));
                body.clear();
            }
        }
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + resp.contentType + "\r\n";
    out += "Connection: close\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    if (resp.chunked && !head) {
        out += "Transfer-Encoding: chunked\r\n";
    } else {
        // A fault's length changes this header alone, not the bytes sent.
        const qint64 len = fault && fault->contentLength ? *fault->contentLength : body.size();
        out += "Content-Length: " + QByteArray::number(len) + "\r\n";
    }
    out += "\r\n";
    if (head) {
        s->write(out);
        s->disconnectFromHost();
        return;
    }

    // The body as it goes on the wire: framed when chunked, cut short when asked.
    const qint64 cut = fault ? fault->cutAfter : -1;
    QByteArray wire;
    if (resp.chunked) {
        constexpr qint64 chunk = 256 * 1024;
        // A full chunk adds 9 bytes, "40000" and two line ends, so 16 per chunk is ample.
        wire.reserve(body.size() + body.size() / chunk * 16 + 16);
        for (qint64 pos = 0; pos < body.size(); pos += chunk) {
            const QByteArray part = body.mid(pos, chunk);
            wire += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        }
        wire += "0\r\n\r\n";
    } else {
        wire = body;
    }
    // Counts wire bytes, chunk size lines included, so a cut can drop the closing zero chunk.
    if (cut >= 0 && cut < wire.size())
        wire.truncate(cut);

    s->write(out);
    if (fault && fault->paceBytes > 0) {
        writePaced(s, wire, 0, fault->paceBytes, fault->paceMs < 0 ? -1 : qMax(1, fault->paceMs));
        return;
    }
    if (resp.paceBytes > 0) {
        // A burst longer than the body sends it whole, and writePaced() then finds nothing left
        // and closes.
        const qint64 burst = qBound<qint64>(0, resp.burstBytes, wire.size());
        s->write(wire.constData(), burst);
        writePaced(s, wire, burst, resp.paceBytes, qMax(1, resp.paceMs));
        return;
    }
    s->write(wire);
    // Closes only after the pending bytes have been written.
    s->disconnectFromHost();
}

// Sends `wire` from `offset` one piece per interval; stops when the client has gone.
void HttpServer::writePaced(QTcpSocket *s, QByteArray wire, qint64 offset, qint64 piece, int intervalMs)
{
    QPointer<QTcpSocket> ps(s);
    const qint64 n = qMin(piece, wire.size() - offset);
    if (n > 0)
        s->write(wire.constData() + offset, n);
    // Closes along with the last piece: 10 bytes in pieces of 4 go out as 4, 4 and 2.
    if (offset + n >= wire.size()) {
        s->disconnectFromHost();
        return;
    }
    if (intervalMs < 0) {
        m_heldPieces.append({ps, std::move(wire), offset + n, piece});
        return;
    }
    QTimer::singleShot(intervalMs, this, [this, ps, wire = std::move(wire), next = offset + n, piece, intervalMs] {
        if (ps && ps->state() == QAbstractSocket::ConnectedState)
            writePaced(ps, wire, next, piece, intervalMs);
    });
}

void HttpServer::releaseHeld()
{
    const QList<std::function<void()>> answers = std::exchange(m_heldAnswers, {});
    for (const auto &answer : answers)
        answer();
    // Emptied before the loop, as writePaced() appends each body's following piece to
    // m_heldPieces, where it waits for the next call.
    const QList<HeldPiece> pieces = std::exchange(m_heldPieces, {});
    for (const HeldPiece &h : pieces) {
        if (h.socket && h.socket->state() == QAbstractSocket::ConnectedState)
            writePaced(h.socket, h.wire, h.offset, h.piece, -1);
    }
}
