#pragma once

#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QtQml/qqmlregistration.h>

namespace QrCode {
constexpr int ModulePixels = 10;
// The QR code of the UTF-8 bytes of `text` at error-correction level M, each
// module 10 x 10 pixels, with a one-module light margin. Null when the text
// cannot be encoded (too long for any QR version).
QImage make(const QString &text);
// The image source of `text` for QML: "image://qr/" and the UTF-8 bytes in hex,
// which no URL handling can alter.
QString source(const QString &text);
} // namespace QrCode

// The "qr" image provider: image://qr/<hex of the UTF-8 text>. Made anew on
// every request (no cache); a white square when the text cannot be encoded.
class QrImageProvider : public QQuickImageProvider
{
public:
    QrImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// QrCodes.source(text) from QML.
class QrCodes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString source(const QString &text) const { return QrCode::source(text); }
};
