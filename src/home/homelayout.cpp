#include "homelayout.h"

#include <algorithm>
#include <cmath>

HomeLayout homeLayout(double W, double H)
{
    HomeLayout l;
    if (!std::isfinite(W) || !std::isfinite(H))
        return l; // sizes that cannot be compared give the portrait layout
    l.landscape = W > H;
    l.wide = W > 760;
    l.pad = l.wide ? 34 : 16;
    if (l.landscape) {
        // 26 points of padding each side and 16 between column and promotion;
        // 16 top and bottom, two 16-point gaps and the 44-point account strip.
        l.L = std::min(400.0, std::max(350.0, 0.27 * W));
        l.R = std::max(200.0, std::min(3 * (H - 228), W - 68 - l.L));
        l.T = l.R / 3;
        l.P = std::max(120.0, H - 108 - l.T);
        l.logoWidth = std::min((l.T - 70) * 1.57, 0.86 * l.L);
    }
    return l;
}

QVariantMap HomeLayout::toVariant() const
{
    return {{"landscape", landscape}, {"L", L}, {"R", R}, {"T", T}, {"P", P},
            {"logoWidth", logoWidth}, {"wide", wide}, {"pad", pad}};
}
