/*
 * Paints the intro's glow on request as a square picture with a radial gradient, taking the colour
 * from the id and the side from the requested size.
 */
#include "introglow.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

namespace {

int sideFor(const QSize &requestedSize)
{
    const int asked = std::max(requestedSize.width(), requestedSize.height());
    return asked > 0 ? std::min(asked, 2048) : 512;
}

} // namespace

IntroGlowProvider::IntroGlowProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IntroGlowProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const int side = sideFor(requestedSize);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A null image means the picture's memory could not be allocated; painting on it would fail.
    if (image.isNull())
        return image;
    QColor color(QLatin1Char('#') + id);
    // An id that is no colour gives a white glow rather than no picture.
    if (!color.isValid())
        color = Qt::white;
    color.setAlpha(255);
    // The same colour at alpha 0, so only the opacity changes between the stops. With a side of
    // 512 the glow is full to a radius of 153.6 and gone at 256.
    QColor clear = color;
    clear.setAlpha(0);
    // Stops by the distance from the middle over the width.
    QRadialGradient gradient(QPointF(side / 2.0, side / 2.0), side);
    gradient.setColorAt(0.0, color);
    gradient.setColorAt(0.3, color);
    gradient.setColorAt(0.5, clear); // and clear beyond
    QPainter painter(&image);
    // The new image's pixels are uninitialised, so they must be replaced, not blended with.
    painter.setCompositionMode(QPainter::CompositionMode_Source); // every pixel painted once
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(image.rect());
    painter.end();
    if (size)
        *size = image.size();
    return image;
}
