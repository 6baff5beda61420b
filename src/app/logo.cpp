/*
 * Turns an optional width and height into the frame a logo is drawn in and the PNG that fills it.
 * Everything follows from the drawn width: the height and the asset are both derived from it.
 */
#include "logo.h"

#include <cmath>

namespace {

std::optional<double> given(std::optional<double> v)
{
    // Zero passes; negative, NaN and infinite values count as absent, so the next choice in
    // drawnWidth() applies.
    if (v && std::isfinite(*v) && *v >= 0)
        return v;
    return std::nullopt;
}

std::optional<double> fromQml(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

namespace Logo {

double drawnWidth(std::optional<double> width, std::optional<double> height)
{
    if (const auto w = given(width))
        return *w;
    if (const auto h = given(height))
        return *h * kAspect;
    return kDefaultHeight * kAspect;
}

int assetSize(double drawnWidth)
{
    for (int size : kAssetSizes) {
        // Relies on kAssetSizes rising. A width of 50 needs 47 and takes 48; a width of 52 needs
        // 48.88 and takes 64.
        if (size >= 0.94 * drawnWidth)
            return size;
    }
    return kAssetSizes[std::size(kAssetSizes) - 1];
}

Frame frame(std::optional<double> width, std::optional<double> height)
{
    const double w = drawnWidth(width, height);
    // The height is recomputed to keep the aspect: 159 by 100 requested gives 159 by 101.2.
    return {w, w / kAspect, assetSize(w)};
}

QString assetName(int size)
{
    return QStringLiteral("Logo") + QString::number(size);
}

QUrl assetUrl(int size)
{
    return QUrl(QStringLiteral("qrc:/Lumora/assets/logo/") + assetName(size) + QStringLiteral(".png"));
}

} // namespace Logo

QVariantMap LogoSizing::frame(const QVariant &width, const QVariant &height)
{
    const Logo::Frame f = Logo::frame(fromQml(width), fromQml(height));
    return {
        {QStringLiteral("width"), f.width},
        {QStringLiteral("height"), f.height},
        {QStringLiteral("asset"), Logo::assetName(f.assetSize)},
        {QStringLiteral("source"), Logo::assetUrl(f.assetSize)},
    };
}
