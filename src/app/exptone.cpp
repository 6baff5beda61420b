/*
 * Grades an expiry date by the milliseconds left on the given clock and names the resulting tone
 * for the theme.
 */
#include "exptone.h"

#include "clock.h"

ExpTone expColor(const std::optional<QDateTime> &exp, const Clock &clock)
{
    if (!exp || !exp->isValid())
        return ExpTone::Muted;
    const qint64 left = exp->toMSecsSinceEpoch() - clock.nowMs();
    if (left < 0)
        return ExpTone::Danger;
    // 172'800'000 ms is 48 h. Exactly 0 left is still gold, and exactly 48 h left is already
    // muted.
    if (left < 172'800'000)
        return ExpTone::Gold;
    return ExpTone::Muted;
}

QString toneName(ExpTone tone)
{
    switch (tone) {
    case ExpTone::Danger: return QStringLiteral("danger");
    case ExpTone::Gold: return QStringLiteral("gold");
    case ExpTone::Muted: break;
    }
    return QStringLiteral("muted");
}
