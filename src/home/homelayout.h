#pragma once

#include <QVariantMap>

// The home screen's sizes for a window of W x H points. Wider than tall: the
// landscape composition that fills the window (left column L, promotion R x T,
// tile row P, logo width); otherwise the portrait scroll view, wide above 760
// points (34-point side padding, else 16).
struct HomeLayout
{
    bool landscape = false;
    double L = 0, R = 0, T = 0, P = 0, logoWidth = 0;
    bool wide = false;
    double pad = 16;

    QVariantMap toVariant() const;
};

HomeLayout homeLayout(double W, double H);
