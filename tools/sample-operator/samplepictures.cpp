/*
 * Draws placeholder pictures on demand and answers HTTP requests for them. A path is first tested
 * for a planned failure, then matched against the table of kinds, and its id is hashed to one of
 * 48 variants. The first request for a variant draws and encodes it, and later ones take it from
 * the object's cache. Everything derives from hashes of text, so a path keeps its picture or its
 * failure from run to run.
 */
#include "samplepictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Mixes in one UTF-16 unit at a time, with unsigned overflow simply wrapping. It uses no
// per-process seed, which keeps the results repeatable across runs.
quint64 fnv(const QString &text)
{
    quint64 h = 1469598103934665603ull;
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

// One family of picture paths. The pattern's first capture is the id that picks the variant, and
// canFail admits the family to the planned failures.
struct Kind
{
    const char *name;
    QRegularExpression pattern;
    QSize size;
    const char *format;
    const char *type;
    bool canFail;
};

// Built once, so the expressions are not compiled for each request. The patterns are anchored at
// both ends and differ in their fixed parts, so a path fits at most one kind.
const QList<Kind> &kinds()
{
    static const QList<Kind> k{
        {"logo", QRegularExpression(QStringLiteral("^/images/live/(\\d+)\\.png$")), {128, 128}, "png", "image/png", false},
        {"poster", QRegularExpression(QStringLiteral("^/images/vod/w600_and_h900/(\\d+)-poster\\.jpg$")), {300, 450},
         "jpg", "image/jpeg", true},
        {"cover", QRegularExpression(QStringLiteral("^/images/series/(\\d+)-cover\\.jpg$")), {300, 450}, "jpg",
         "image/jpeg", true},
        {"backdrop", QRegularExpression(QStringLiteral("^/images/series/(\\d+)-backdrop\\.jpg$")), {640, 360}, "jpg",
         "image/jpeg", false},
        {"promo", QRegularExpression(QStringLiteral("^/promo/(\\w+)\\.png$")), {960, 400}, "png", "image/png", false},
    };
    return k;
}

// Different shifts of the hash choose the colours and the sun's position, so they vary separately.
// A 300x450 poster gets a sun of radius 75 and a band 56 pixels high starting at y = 300.
QImage draw(QSize size, quint64 h)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor a = QColor::fromHsv(int(h % 360), 150, 150);
    const QColor b = QColor::fromHsv(int((h >> 9) % 360), 200, 60);
    QLinearGradient g(0, 0, size.width() * 0.3, size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    // A sun and a band, so pictures differ at a glance.
    const int r = qMin(size.width(), size.height()) / 4;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(int((h >> 17) % 360), 90, 240, 200));
    // The remainder adds 0 to 0.39 to 0.3, so the centre lies between 30% and 69% of the width.
    p.drawEllipse(QPoint(int(size.width() * (0.3 + (h >> 25) % 40 / 100.0)), size.height() / 3), r, r);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRect(0, size.height() * 2 / 3, size.width(), size.height() / 8);
    return img;
}

} // namespace

int SamplePictures::failureOf(const QString &path)
{
    for (const Kind &k : kinds()) {
        if (!k.canFail || !k.pattern.match(path).hasMatch())
            continue;
        // Hashes the whole path, not the variant, so two posters that share a picture can still
        // differ in failing. A hash of 32 gives 404 (32 % 29 = 3), and a hash of 5 gives the HTML
        // page (5 % 31 = 5). When both tests would match, the 404 wins.
        const quint64 h = fnv(path);
        if (h % 29 == 3)
            return 404;
        if (h % 31 == 5)
            return 200;
    }
    return 0;
}

SamplePictures::Picture SamplePictures::picture(const QString &path)
{
    for (const Kind &k : kinds()) {
        const auto m = k.pattern.match(path);
        if (!m.hasMatch())
            continue;
        // 48 variants per kind are plenty for a grid to look varied.
        const quint64 h = fnv(m.captured(1) + QLatin1String(k.name));
        // A logo id hashing to 100 becomes "logo4", as 100 % 48 = 4. The drawing below is seeded
        // from the same number and kind, so paths sharing a key share bytes and ETag.
        const QString cacheKey = QLatin1String(k.name) + QString::number(h % 48);
        auto it = m_made.find(cacheKey);
        if (it == m_made.end()) {
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            QImageWriter w(&buf, k.format);
            w.setQuality(80);
            w.write(draw(k.size, fnv(QString::number(h % 48) + QLatin1String(k.name))));
            // The ETag is the first 16 hex digits of the content's SHA-1, inside the double quotes
            // that HTTP requires as part of the value.
            Picture pic{bytes, k.type,
                        '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16) + '"'};
            it = m_made.insert(cacheKey, pic);
        }
        return *it;
    }
    return {};
}

HttpResponse SamplePictures::answer(const HttpRequest &req)
{
    // Failures are settled before any drawing, so a failing path adds nothing to the cache.
    switch (failureOf(req.path)) {
    case 404: return HttpResponse::notFound();
    case 200: return {200, "text/html", "<html><body>Image temporarily unavailable</body></html>"};
    default: break;
    }
    const Picture pic = picture(req.path);
    // Empty bytes are how picture() reports a path that fits no kind.
    if (pic.bytes.isEmpty())
        return HttpResponse::notFound();
    HttpResponse r{200, pic.type, pic.bytes};
    r.headers.append(qMakePair(QByteArray("ETag"), pic.etag));
    r.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
    // Compares the whole header, quotes included, with this one tag. The headers are already
    // attached, so the 304 repeats the ETag and cache time without a body.
    if (req.header("if-none-match") == pic.etag) {
        r.status = 304;
        r.body.clear();
    }
    return r;
}
