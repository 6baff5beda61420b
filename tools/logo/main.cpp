// Draws the Lumora logo: a glowing disc with a play mark, circled by a gold
// orbit, above the word "Lumora". Everything is drawn on a 795 x 506 canvas
// and scaled, so every asset keeps that proportion.
// Beside it, the three section pictures of the home tiles (icon_live,
// icon_movies, icon_series) in the same violet and gold, 256 x 256.
//
// usage: lumora-logo <logo folder> <font file> <section pictures folder> <intro pieces folder>
// The intro's pieces are the logo's shapes cut into the intro's frames.
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kCanvasW = 795.0;
constexpr double kCanvasH = 506.0;

QPainterPath roundedTriangle(QPointF a, QPointF b, QPointF c, double r)
{
    // Corners rounded by cutting each one at distance r along both edges.
    const QPointF pts[3] = {a, b, c};
    QPainterPath path;
    for (int i = 0; i < 3; ++i) {
        const QPointF p = pts[i];
        const QPointF prev = pts[(i + 2) % 3];
        const QPointF next = pts[(i + 1) % 3];
        auto towards = [&](QPointF to) {
            const QPointF d = to - p;
            const double len = std::hypot(d.x(), d.y());
            return p + d * (r / len);
        };
        const QPointF in = towards(prev);
        const QPointF out = towards(next);
        if (i == 0)
            path.moveTo(in);
        else
            path.lineTo(in);
        path.quadTo(p, out);
    }
    path.closeSubpath();
    return path;
}

// Which shapes of the logo to draw: the intro assembles the logo from pieces.
enum Part { Halo = 1, Orbit = 2, Disc = 4, Play = 8, Word = 16, All = 31 };

QFont wordFont(const QString &family)
{
    QFont font(family);
    font.setPixelSize(150);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    return font;
}

const QRectF kWordBand(0, 300, kCanvasW, 200);

void drawLogo(QPainter &p, const QString &family, int parts = All)
{
    const QPointF centre(kCanvasW / 2, 150);
    const double radius = 118;

    // Soft halo behind the disc.
    QRadialGradient halo(centre, radius * 1.35);
    halo.setColorAt(0.0, QColor(124, 58, 237, 120));
    halo.setColorAt(0.7, QColor(124, 58, 237, 40));
    halo.setColorAt(1.0, QColor(124, 58, 237, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    if (parts & Halo)
        p.drawEllipse(centre, radius * 1.35, radius * 1.35);

    // The gold orbit: a ring tilted across the disc. Its far half is drawn
    // first and hidden by the disc; its near half is drawn again over it.
    QLinearGradient gold(QPointF(-radius * 1.4, 0), QPointF(radius * 1.4, 0));
    gold.setColorAt(0.0, QColor(255, 210, 122));
    gold.setColorAt(1.0, QColor(255, 182, 30));
    const QPen orbit(QBrush(gold), 14, Qt::SolidLine, Qt::RoundCap);
    const QRectF ring(-radius * 1.45, -radius * 0.42, radius * 2.9, radius * 0.84);
    auto drawOrbit = [&](int startDeg, int spanDeg) {
        if (!(parts & Orbit))
            return;
        p.save();
        p.translate(centre);
        p.rotate(-20);
        p.setPen(orbit);
        p.setBrush(Qt::NoBrush);
        p.drawArc(ring, startDeg * 16, spanDeg * 16);
        p.restore();
    };
    drawOrbit(0, 180);

    // The disc: violet, lit from the upper left.
    QRadialGradient disc(centre + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.5);
    disc.setColorAt(0.0, QColor(167, 120, 250));
    disc.setColorAt(0.45, QColor(124, 58, 237));
    disc.setColorAt(1.0, QColor(58, 22, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    if (parts & Disc)
        p.drawEllipse(centre, radius, radius);

    drawOrbit(180, 180);

    // The play mark, light on the disc.
    const double s = radius * 0.78;
    const QPointF a = centre + QPointF(-s * 0.38, -s * 0.55);
    const QPointF b = centre + QPointF(s * 0.62, 0);
    const QPointF c = centre + QPointF(-s * 0.38, s * 0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 240, 255));
    if (parts & Play)
        p.drawPath(roundedTriangle(a, b, c, 14));

    // The word.
    if (parts & Word) {
        p.setFont(wordFont(family));
        p.setPen(QColor(245, 240, 255));
        p.drawText(kWordBand, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Lumora"));
    }
}

// The intro's pieces: rectangles of its 785 x 496 canvas, which lies centred
// on the logo's canvas, each holding the logo's shapes that fall inside it.
struct Piece
{
    const char *name;
    double cx, cy, w, h;
    int parts;
    double clipLeft, clipRight; // logo x range the piece keeps
};

bool writePieces(const QString &outDir, const QString &family)
{
    constexpr double dx = (kCanvasW - 785.0) / 2, dy = (kCanvasH - 496.0) / 2;
    // The word is cut into four pieces where the pieces' rectangles overlap, so
    // that together they give the logo's word exactly.
    const double cut1 = 211, cut2 = 361, cut3 = 574;
    const double outer = 269, inner = 528.5;
    const Piece pieces[] = {
        {"piece_g1", 132.5, 145, 265, 290, Orbit, 0, outer},
        {"piece_g2", 393.5, 157, 261, 266, Orbit | Disc, outer, inner},
        {"piece_g3", 654, 145, 262, 290, Orbit, inner, kCanvasW},
        {"piece_play", 393.5, 151.5, 133, 133, Play, 0, kCanvasW},
        {"piece_w1", 113, 396, 212, 200, Word, 0, cut1},
        {"piece_w2", 279.5, 396, 171, 200, Word, cut1, cut2},
        {"piece_w3", 460.5, 396, 225, 200, Word, cut2, cut3},
        {"piece_w4", 672.5, 396, 215, 200, Word, cut3, kCanvasW},
    };
    constexpr double scale = 2; // drawn at twice the canvas size, for large windows
    for (const Piece &piece : pieces) {
        const QRectF rect(piece.cx - piece.w / 2 + dx, piece.cy - piece.h / 2 + dy, piece.w, piece.h);
        QImage image(int(std::lround(piece.w * scale)), int(std::lround(piece.h * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.translate(-rect.topLeft());
        // Neighbours overlap by a hair, so no seam shows where their antialiased edges meet.
        const double left = piece.clipLeft > 0 ? piece.clipLeft - 0.75 : 0;
        const double right = piece.clipRight < kCanvasW ? piece.clipRight + 0.75 : kCanvasW;
        p.setClipRect(QRectF(left, 0, right - left, kCanvasH).intersected(rect));
        drawLogo(p, family, piece.parts);
        p.end();
        const QString file = QDir(outDir).filePath(QString::fromLatin1(piece.name) + QStringLiteral(".png"));
        if (!image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}


// A violet tile lit from the upper left, the ground of every section picture.
void drawSectionGround(QPainter &p, double size)
{
    const QRectF box(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    QRadialGradient glow(box.topLeft() + QPointF(box.width() * 0.3, box.height() * 0.25), box.width());
    glow.setColorAt(0.0, QColor(167, 120, 250));
    glow.setColorAt(0.5, QColor(124, 58, 237));
    glow.setColorAt(1.0, QColor(58, 22, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(box, size * 0.22, size * 0.22);
}

QPen goldPen(double width)
{
    QLinearGradient gold(QPointF(0, 0), QPointF(256, 256));
    gold.setColorAt(0.0, QColor(255, 210, 122));
    gold.setColorAt(1.0, QColor(255, 182, 30));
    return QPen(QBrush(gold), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

const QColor kLight(245, 240, 255);

// Live: a screen sending out waves.
void drawLive(QPainter &p)
{
    drawSectionGround(p, 256);
    p.setBrush(Qt::NoBrush);
    p.setPen(goldPen(12));
    const QPointF c(128, 100);
    for (double r : {34.0, 62.0}) {
        const QRectF arc(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.drawArc(arc, -40 * 16, 80 * 16); // right
        p.drawArc(arc, 140 * 16, 80 * 16); // left
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawEllipse(c, 14, 14);
    p.drawRoundedRect(QRectF(70, 140, 116, 68), 12, 12);
    p.setBrush(QColor(124, 58, 237));
    p.drawRoundedRect(QRectF(80, 150, 96, 48), 6, 6);
    p.setBrush(QColor(255, 90, 90));
    p.drawEllipse(QPointF(96, 166), 7, 7);
}

// Movies: a clapperboard.
void drawMovies(QPainter &p)
{
    drawSectionGround(p, 256);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(62, 112, 132, 86), 10, 10);
    // The clapper, tilted open, with gold stripes.
    p.save();
    p.translate(62, 104);
    p.rotate(-14);
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(0, -26, 134, 26), 6, 6);
    p.setBrush(QColor(255, 182, 30));
    for (int i = 0; i < 4; ++i) {
        QPainterPath stripe;
        const double x = 12 + i * 32;
        stripe.moveTo(x, 0);
        stripe.lineTo(x + 14, -26);
        stripe.lineTo(x + 28, -26);
        stripe.lineTo(x + 14, 0);
        stripe.closeSubpath();
        p.drawPath(stripe);
    }
    p.restore();
    p.setBrush(QColor(124, 58, 237));
    const double s = 30;
    p.drawPath(roundedTriangle(QPointF(116, 155 - s * 0.55), QPointF(116 + s, 155), QPointF(116, 155 + s * 0.55), 5));
}

// Series: stacked screens, the front one playing.
void drawSeries(QPainter &p)
{
    drawSectionGround(p, 256);
    p.setBrush(Qt::NoBrush);
    p.setPen(goldPen(10));
    p.drawRoundedRect(QRectF(92, 64, 112, 76), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 210, 240));
    p.drawRoundedRect(QRectF(72, 86, 120, 82), 10, 10);
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(52, 110, 128, 88), 12, 12);
    p.setBrush(QColor(124, 58, 237));
    const double s = 32;
    const QPointF c(116, 154);
    p.drawPath(roundedTriangle(c + QPointF(-s * 0.4, -s * 0.6), c + QPointF(s * 0.6, 0), c + QPointF(-s * 0.4, s * 0.6), 6));
}

bool writeSectionPictures(const QString &outDir)
{
    QDir().mkpath(outDir);
    const std::pair<const char *, void (*)(QPainter &)> pictures[] = {
        {"icon_live", drawLive}, {"icon_movies", drawMovies}, {"icon_series", drawSeries}};
    for (const auto &[name, draw] : pictures) {
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        draw(p);
        p.end();
        const QString file = QDir(outDir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: lumora-logo <logo folder> <font file> <section pictures folder> "
                             "<intro pieces folder>\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    if (fontId < 0) {
        std::fprintf(stderr, "cannot load the font\n");
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
    QDir().mkpath(outDir);

    for (int width : {48, 64, 80, 120, 160, 200, 240, 320, 400}) {
        const int height = int(std::lround(width * kCanvasH / kCanvasW));
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                         | QPainter::SmoothPixmapTransform);
        p.scale(width / kCanvasW, height / kCanvasH);
        drawLogo(p, family);
        p.end();
        const QString file = QDir(outDir).filePath(QStringLiteral("Logo%1.png").arg(width));
        if (!image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString piecesDir = QString::fromLocal8Bit(argv[4]);
    QDir().mkpath(piecesDir);
    if (!writePieces(piecesDir, family))
        return 1;
    return writeSectionPictures(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
