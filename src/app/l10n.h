#pragma once

#include <QHash>
#include <QString>

// The one table of every text the user sees, each in Spanish and English.
//
// Keys are "area.name" (a few "area.group.name"; `cancel` has no area).
// Placeholders: "%d" stands for an integer and "%@" for a text; callers fill
// them with `L10n::withNumber` / `L10n::withText`, which replace every
// occurrence as plain text (no printf-style formatting).
namespace L10n {

struct Texts
{
    QString es;
    QString en;
};

// The table, built once on first use (safe against simultaneous first calls)
// and never changed afterwards.
const QHash<QString, Texts> &strings();

// The text of `key` in English or Spanish; a missing key yields the key itself.
QString text(const QString &key, bool english);

// Only "en" means English; every other code (also a stray stored value) is Spanish.
inline bool isEnglish(const QString &code) { return code == QLatin1String("en"); }

// The interface language that `t` and the date texts use. `Lang` keeps it in
// step with its code; readable from any thread.
bool english();
void setEnglish(bool english);

QString withNumber(QString text, qint64 n);
QString withText(QString text, const QString &value);

} // namespace L10n

// The text of `key` in the current interface language.
QString t(const QString &key);
