#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Playback time as text: "m:ss" below an hour, "h:mm:ss" from an hour on.
// Values that are not finite, and negative ones, read "0:00".
QString hms(double seconds);

// The toast of a volume change: the muted speaker and `muteText`, or the
// sounding speaker, `volumeText` and the level's label ("50 %"). The speakers
// are colour emoji (U+1F507, U+1F50A), drawn by the emoji font.
QString volumeToast(bool muted, const QString &muteText, const QString &volumeText, const QString &label);

// Subtitle look: the font size of a size preset (clamped to 0-3) times a
// scale, and the drawing style of a style preset.
namespace SubtitleLook {
enum Style { Classic = 0, Yellow = 1, Boxed = 2, Outline = 3 };
double fontSize(int size, double scale);
Style style(int style);
} // namespace SubtitleLook

// The player's formatting helpers for QML (singleton `PlayerFormat`).
class PlayerFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString hms(double seconds) { return ::hms(seconds); }
    Q_INVOKABLE static double subtitleFontSize(int size, double scale)
    {
        return SubtitleLook::fontSize(size, scale);
    }
    Q_INVOKABLE static int subtitleStyle(int style) { return SubtitleLook::style(style); }
};
