#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Dates as text in the interface language, in the system's time zone:
// English "Sep 5, 2024" / "3:07 PM", Spanish "5 sept 2024" / "3:07 p. m.".
// A missing (null or invalid) date gives one em dash, "—".
// The overloads without `english` use the current language (L10n::english()).

QString lumDate(const QDateTime &date, bool english);
QString lumTime(const QDateTime &date, bool english);
// Date, " · ", time.
QString lumDateTime(const QDateTime &date, bool english);

QString lumDate(const QDateTime &date);
QString lumTime(const QDateTime &date);
QString lumDateTime(const QDateTime &date);
QString lumDate(const std::optional<QDateTime> &date);
QString lumTime(const std::optional<QDateTime> &date);
QString lumDateTime(const std::optional<QDateTime> &date);

// The age of `date` at `now` in words: under a minute (also any future date)
// "just now", then minutes up to 59, hours up to 23, "1 day ago", then days.
// The caller supplies `now` (from its Clock).
QString agoText(const QDateTime &date, const QDateTime &now, bool english);
QString agoText(const QDateTime &date, const QDateTime &now);
QString agoText(const std::optional<QDateTime> &date, const QDateTime &now);

// The clocks' two lines, in the system's time zone: the time "HH:mm", and the
// date with every word capitalised: English "Wed, Dec 16", Spanish "Mié 16 Dic".
QString clockTimeText(const QDateTime &now);
QString clockDateText(const QDateTime &now, bool english);
