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
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The side painted for a requested size: its larger side, 512 when none
    // is asked, never more than 2048.
    static int sideFor(const QSize &requestedSize);
};
