#pragma once

#include <QQuickImageProvider>

// The intro's glow: a disc in one colour, full to 30 % of the picture's width
// from its middle, fading evenly to nothing at 50 % (the picture's edge).
// A plain picture, so that the intro's first picture needs no effect of its
// own to draw.
//   image://introglow/<colour as rrggbb>   (the size from `sourceSize`)
class IntroGlowProvider : public QQuickImageProvider
{
public:
    IntroGlowProvider();
    // Painted at the larger side of `requestedSize`, 512 when none is asked,
    // never more than 2048.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
