/*
 * Turns playback time, volume state and subtitle presets into the text, sizes and styles that the
 * player shows.
 */
#include "playerformat.h"

#include "playercontroller.h"

QString hms(double seconds)
{
    // The controller's own heartbeat text uses the same form.
    return PlayerController::clockText(seconds);
}

QString volumeToast(bool muted, const QString &muteText, const QString &volumeText, const QString &label)
{
    return muted ? QStringLiteral("\U0001F507 ") + muteText
                 : QStringLiteral("\U0001F50A ") + volumeText + QLatin1Char(' ') + label;
}

namespace SubtitleLook {

double fontSize(int size, double scale)
{
    static constexpr double kBase[] = {16, 22, 30, 38};
    // Clamped so that the table index stays in range: size 7 reads entry 3, and with a scale of
    // 1.5 gives 38 * 1.5 = 57.
    const int index = size < 0 ? 0 : (size > 3 ? 3 : size);
    return kBase[index] * scale;
}

Style style(int style)
{
    // A number that is no preset, such as 9 or -1, falls back to Classic.
    switch (style) {
    case Outline:
        return Outline;
    case Boxed:
        return Boxed;
    case Yellow:
        return Yellow;
    default:
        return Classic;
    }
}

} // namespace SubtitleLook
