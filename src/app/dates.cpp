/*
 * Turns dates, times and ages into short interface text, using fixed locales rather than the
 * machine's own. For dates and ages, the overloads with a language flag do the work; the shorter
 * ones fetch the current language from L10n, and those taking an optional first turn an empty one
 * into a null date. A missing date therefore ends as the same dash on each path. Formatting
 * converts to local time just before printing.
 */
#include "dates.h"

#include "l10n.h"

#include <QLocale>

namespace {

const QString Dash = QStringLiteral("\u2014");

QLocale localeFor(bool english)
{
    return english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Spanish, QLocale::Spain);
}

bool missing(const QDateTime &d)
{
    return d.isNull() || !d.isValid();
}

} // namespace

QString lumDate(const QDateTime &date, bool english)
{
    if (missing(date))
        return Dash;
    const QString pattern = english ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy");
    return localeFor(english).toString(date.toLocalTime(), pattern);
}

QString lumTime(const QDateTime &date, bool english)
{
    if (missing(date))
        return Dash;
    // "Ap": the locale's own day-period text, unchanged ("PM", "p. m.").
    return localeFor(english).toString(date.toLocalTime(), QStringLiteral("h:mm Ap"));
}

QString lumDateTime(const QDateTime &date, bool english)
{
    if (missing(date))
        return Dash;
    return lumDate(date, english) + QStringLiteral(" \u00b7 ") + lumTime(date, english);
}

QString lumDate(const QDateTime &date) { return lumDate(date, L10n::english()); }
QString lumTime(const QDateTime &date) { return lumTime(date, L10n::english()); }
QString lumDateTime(const QDateTime &date) { return lumDateTime(date, L10n::english()); }
QString lumDate(const std::optional<QDateTime> &date) { return lumDate(date.value_or(QDateTime())); }
QString lumTime(const std::optional<QDateTime> &date) { return lumTime(date.value_or(QDateTime())); }
QString lumDateTime(const std::optional<QDateTime> &date) { return lumDateTime(date.value_or(QDateTime())); }

QString agoText(const QDateTime &date, const QDateTime &now, bool english)
{
    if (missing(date) || missing(now))
        return Dash;
    qint64 diffMs = 0;
    // Two extreme dates can lie further apart than a qint64 can count in milliseconds; this gives
    // a dash instead of an overflowed difference.
    if (qSubOverflow(now.toMSecsSinceEpoch(), date.toMSecsSinceEpoch(), &diffMs))
        return Dash;
    // Whole minutes, truncated toward zero: anything in the future is "now".
    const qint64 m = diffMs / 60'000;
    if (m < 1)
        return L10n::text(QStringLiteral("ago.now"), english);
    // The limits rise, so each branch needs only its upper bound: 90 minutes falls through to
    // hours and gives 90 / 60 = 1, 1440 to 2879 is one day, and 2880 gives 2880 / 1440 = 2 days.
    if (m <= 59)
        return L10n::withNumber(L10n::text(QStringLiteral("ago.min"), english), m);
    if (m <= 1439)
        return L10n::withNumber(L10n::text(QStringLiteral("ago.h"), english), m / 60);
    if (m <= 2879)
        return L10n::text(QStringLiteral("ago.day1"), english);
    return L10n::withNumber(L10n::text(QStringLiteral("ago.days"), english), m / 1440);
}

QString agoText(const QDateTime &date, const QDateTime &now)
{
    return agoText(date, now, L10n::english());
}

QString agoText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    return agoText(date.value_or(QDateTime()), now);
}

QString clockTimeText(const QDateTime &now)
{
    if (missing(now))
        return Dash;
    // The pattern has no words, so the C locale serves both languages.
    return QLocale::c().toString(now.toLocalTime(), QStringLiteral("HH:mm"));
}

QString clockDateText(const QDateTime &now, bool english)
{
    if (missing(now))
        return Dash;
    const QString pattern = english ? QStringLiteral("ddd, MMM d") : QStringLiteral("ddd d MMM");
    QString text = localeFor(english).toString(now.toLocalTime(), pattern);
    // First letter of each word upper case; the rest as the locale writes it.
    bool wordStart = true;
    // Digits and punctuation leave the flag as it is; only a space sets it again. In "mié 16 dic"
    // the space after 16 makes the d a capital, giving "Mié 16 Dic".
    for (QChar &c : text) {
        if (c.isLetter()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else if (c.isSpace()) {
            wordStart = true;
        }
    }
    return text;
}
