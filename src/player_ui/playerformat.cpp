#include "playerformat.h"

#include <cmath>
#include <cstdint>

QString hms(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 1)
        return QStringLiteral("0:00");
    // Whole seconds, truncated; anything past the 64-bit range reads as its largest value.
    const double whole = std::trunc(seconds);
    const std::int64_t s = whole >= 9.2e18 ? INT64_MAX : static_cast<std::int64_t>(whole);
    const std::int64_t minutes = (s % 3600) / 60;
    const std::int64_t secs = s % 60;
    if (s < 3600)
        return QString::asprintf("%d:%02d", int(minutes), int(secs));
    return QString::asprintf("%lld:%02d:%02d", static_cast<long long>(s / 3600), int(minutes), int(secs));
}

namespace SubtitleLook {

double fontSize(int size, double scale)
{
    static constexpr double kBase[] = {16, 22, 30, 38};
    const int index = size < 0 ? 0 : (size > 3 ? 3 : size);
    return kBase[index] * scale;
}

Style style(int style)
{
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
