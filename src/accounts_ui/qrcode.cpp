/*
 * Turns text into a QR picture in two halves: source packs the text as hex into an image address,
 * and the provider unpacks that address and has make draw the code. Both ends must keep to the
 * same hex and UTF-8 form.
 */
#include "qrcode.h"

#include <QPainter>
#include <qrencode.h>

namespace QrCode {

QImage make(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The length is passed along, so the data need not end at a zero byte; version 0 lets the
    // library pick the smallest size that fits.
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                     0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int modules = code->width;
    // One extra module on each side: a 21-module code gives (21 + 2) * 10 = 230 pixels.
    const int side = (modules + 2) * ModulePixels;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QRgb dark = qRgb(0, 0, 0);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit tells dark from light; the library uses the others for its own
            // marks.
            if (!(code->data[y * modules + x] & 1))
                continue;
            const int px = (x + 1) * ModulePixels;
            const int py = (y + 1) * ModulePixels;
            for (int dy = 0; dy < ModulePixels; ++dy) {
                QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(py + dy)) + px;
                std::fill(line, line + ModulePixels, dark);
            }
        }
    }
    // The library allocated the code, so it is released here, after the last read of its data.
    QRcode_free(code);
    return img;
}

QString source(const QString &text)
{
    return QStringLiteral("image://qr/") + QString::fromLatin1(text.toUtf8().toHex());
}

} // namespace QrCode

QrImageProvider::QrImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const QString text = QString::fromUtf8(QByteArray::fromHex(id.toLatin1()));
    QImage img = QrCode::make(text);
    if (img.isNull()) {
        img = QImage(290, 290, QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    if (size)
        *size = img.size();
    return img;
}
