#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The product logo ships as PNGs of fixed widths (Logo48 ... Logo400). A logo
// is drawn at a requested size from the smallest asset that is not visibly
// blurry at that size.
namespace Logo {

inline constexpr double kAspect = 795.0 / 506.0; // width : height of every asset
inline constexpr double kDefaultHeight = 40.0;
inline constexpr int kAssetSizes[] = {48, 64, 80, 120, 160, 200, 240, 320, 400};

struct Frame
{
    double width = 0;
    double height = 0;
    int assetSize = 0; // width of the asset drawn into the frame
};

// The drawn width: `width` when given (it wins over `height`), else
// `height` × aspect, else the width of a logo kDefaultHeight high. A size that
// is not a finite number of 0 or more counts as not given.
double drawnWidth(std::optional<double> width, std::optional<double> height);

// The first asset at least 0.94 × the drawn width (a slight upscale is not
// visible), else the largest.
int assetSize(double drawnWidth);

Frame frame(std::optional<double> width, std::optional<double> height);

QString assetName(int assetSize);   // "Logo48"
QUrl assetUrl(int assetSize);       // qrc:/Lumora/assets/logo/Logo48.png

} // namespace Logo

// The logo's sizing for LogoImage.qml.
class LogoSizing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `width` and `height` as QML gives them: a number, or undefined/null for
    // a size not given. Answers {width, height, asset, source}.
    Q_INVOKABLE static QVariantMap frame(const QVariant &width, const QVariant &height);

    // Width : height of the logo.
    Q_PROPERTY(double aspect READ aspect CONSTANT)
    static double aspect() { return Logo::kAspect; }
};
