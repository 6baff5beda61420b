/*
 * Keeps the interface language and answers the QML side's requests for texts and dates in it. The
 * code in m_code decides everything: apply() carries it to the process-wide L10n flag and into the
 * property map that bindings read, while the date helpers pass it on with every call. Any change
 * of m_code must therefore be followed by apply(), as in the constructor and toggle().
 */
#include "lang.h"

#include "dates.h"
#include "l10n.h"
#include "prefs.h"

#include <QLocale>

namespace {
// A missing, undefined or null value becomes a null QDateTime, which stands for "no date" in the
// helpers below.
QDateTime toDate(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return v.toDateTime();
}
} // namespace

Lang::Lang(Prefs &prefs, const QStringList &preferredLanguages, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_clock(clock ? clock : Clock::system())
    , m_code(chooseCode(prefs.string(QString::fromLatin1(PrefKey)), preferredLanguages))
    , m_tr(new QQmlPropertyMap(this))
{
    apply();
}

Lang::Lang(Prefs &prefs, QObject *parent)
    : Lang(prefs, QLocale::system().uiLanguages(), Clock::system(), parent)
{
}

QString Lang::chooseCode(const std::optional<QString> &stored, const QStringList &preferredLanguages)
{
    // Presence alone counts, so a stored "fr" is returned unchanged. With nothing stored, "en-US"
    // gives "en", and "es-MX", "fr" or an empty list gives "es".
    if (stored)
        return *stored;
    const QString first = preferredLanguages.isEmpty() ? QStringLiteral("es") : preferredLanguages.first();
    return first.startsWith(QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("es");
}

bool Lang::english() const
{
    return L10n::isEnglish(m_code);
}

void Lang::toggle()
{
    m_code = english() ? QStringLiteral("es") : QStringLiteral("en");
    m_prefs.setString(QString::fromLatin1(PrefKey), m_code);
    apply();
    emit codeChanged();
}

void Lang::apply()
{
    const bool en = english();
    // Set before the map changes, so that bindings woken by the insert already find the new
    // language in L10n.
    L10n::setEnglish(en);
    const auto &table = L10n::strings();
    // All keys in one insert: the map builds its type once, not once a key.
    QVariantHash values;
    values.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        values.insert(it.key(), en ? it->en : it->es);
    m_tr->insert(values);
}

QString Lang::t(const QString &key) const
{
    return L10n::text(key, english());
}

QString Lang::date(const QVariant &date) const
{
    return lumDate(toDate(date), english());
}

QString Lang::time(const QVariant &date) const
{
    return lumTime(toDate(date), english());
}

QString Lang::dateTime(const QVariant &date) const
{
    return lumDateTime(toDate(date), english());
}

QString Lang::ago(const QVariant &date) const
{
    return agoText(toDate(date), m_clock->now(), english());
}

QString Lang::clockTime() const
{
    return clockTimeText(m_clock->now());
}

QString Lang::clockDate() const
{
    return clockDateText(m_clock->now(), english());
}
