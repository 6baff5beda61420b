/*
 * Computes page measures from the space available and writes durations as text. The functions keep
 * no state, and BrowserLayout passes the measures to QML.
 */
#include "browserlayout.h"

#include <algorithm>
#include <cmath>

namespace {
// Keeps a NaN or an infinity out of the sums below; as 0 it leads to the narrow page or the
// smallest player.
double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}
} // namespace

DetailLayout detailLayout(double w, double h)
{
    w = finiteOr0(w);
    h = finiteOr0(h);
    DetailLayout l;
    l.wide = w > DetailLayout::WideAbove;
    if (!l.wide)
        return l; // 76 points down, a 170 × 255 poster above the text
    l.isShort = h < 500;
    l.topInset = l.isShort ? 60 : 76;
    // A height of 400 leaves 320 for the poster, about 213 wide; a height of 600 would leave 504
    // and is held to 390, which is 260 wide.
    l.posterHeight = std::clamp(h - l.topInset - 20, 150.0, 390.0);
    l.posterWidth = l.posterHeight * 2 / 3;
    l.titleSize = l.isShort ? 24 : 32;
    return l;
}

QString clockText(double seconds)
{
    // Held well inside 64 bits before the conversion.
    if (!std::isfinite(seconds) || seconds < 1)
        return QStringLiteral("0:00");
    const qint64 s = qint64(std::min(std::trunc(seconds), 4.0e18));
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

// 43/48 is 9/16 + 1/3, the heights of player and promotions per unit of width. A view of 1000 ×
// 640 with promotions gives 430 / (43/48) = 480, under the limit of 620.
double previewWidth(double w, double h, bool hasPromos)
{
    w = finiteOr0(w);
    h = finiteOr0(h);
    // Header 132, player 9/16 W, now line 30, promotions W/3, gaps of 12, 6 above and below.
    double pw = hasPromos ? (h - 210) / (43.0 / 48.0) : (h - 198) / (9.0 / 16.0);
    pw = std::min(pw, 0.62 * w);
    // Applied last, so the minimum beats the share of the width: a width of 400 allows 248, yet
    // the result is 260.
    return std::max(pw, 260.0);
}

QVariantMap BrowserLayout::detail(double w, double h)
{
    const DetailLayout l = detailLayout(w, h);
    return {{"wide", l.wide},
            {"short", l.isShort},
            {"topInset", l.topInset},
            {"posterWidth", l.posterWidth},
            {"posterHeight", l.posterHeight},
            {"titleSize", l.titleSize}};
}
