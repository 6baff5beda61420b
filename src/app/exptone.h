#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

class Clock;

// The colour of an account's expiry date, as a tone the screens map to the theme.
enum class ExpTone { Muted, Danger, Gold };

// Muted without a date, danger once it has passed, gold when less than 48 hours
// are left, muted otherwise.
ExpTone expColor(const std::optional<QDateTime> &exp, const Clock &clock);

// "muted", "danger" or "gold": the theme colour of that name.
QString toneName(ExpTone tone);
