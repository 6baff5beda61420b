/*
 * Turns language codes and raw track names into names fit to show, in English or Spanish, from the
 * generated LanguageTable. Codes go through langName, which reduces them to a base code and looks
 * that up; sameLanguage compares what langName gives. Track names go through cleanNames, which
 * strips the decoration, finds a code for what is left and then takes the name of that code. The
 * lookup tables are built at first use and only read afterwards.
 */
#include "languages.h"

#include "languagetable.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Three-letter codes some media carry, to their two-letter codes.
const QHash<QString, QString> &threeLetterCodes()
{
    static const QHash<QString, QString> table{
        {"spa", "es"}, {"eng", "en"}, {"por", "pt"}, {"fre", "fr"}, {"fra", "fr"}, {"ger", "de"},
        {"deu", "de"}, {"ita", "it"}, {"jpn", "ja"}, {"kor", "ko"}, {"chi", "zh"}, {"zho", "zh"},
    };
    return table;
}

// Gives a pointer into the static table, or null for an unknown code. The lookup is
// case-sensitive, so callers pass lower case.
const LanguageEntry *entryFor(const QString &code)
{
    static const QHash<QString, const LanguageEntry *> byCode = [] {
        QHash<QString, const LanguageEntry *> h;
        // Later entries never replace earlier ones.
        for (int i = 0; i < LanguageTableSize; ++i) {
            const LanguageEntry &e = LanguageTable[i];
            for (const char *c : {e.code, e.alpha3, e.bib}) {
                // An empty bibliographic code is no key, and a language without a two-letter code
                // has the same text in its first two fields.
                if (*c && !h.contains(QLatin1String(c)))
                    h.insert(QLatin1String(c), &e);
            }
        }
        return h;
    }();
    return byCode.value(code);
}

// Nothing means that no entry has the code; an entry's name may still be empty, which callers test
// for themselves.
std::optional<QString> nameOf(const QString &code, bool english)
{
    const LanguageEntry *e = entryFor(code);
    if (!e)
        return std::nullopt;
    return QString::fromUtf8(english ? e->en : e->es);
}

QString capitalised(QString s)
{
    if (!s.isEmpty())
        s.replace(0, 1, s.left(1).toUpper());
    return s;
}

// Spaces and tabs only: line breaks stay.
QString trimBlanks(const QString &s, const QString &chars = QStringLiteral(" \t"))
{
    qsizetype from = 0, to = s.size();
    while (from < to && chars.contains(s.at(from)))
        ++from;
    while (to > from && chars.contains(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

// The code a track name stands for: a code itself, an English name, a name
// in the interface language, or one of the three-letter codes.
std::optional<QString> codeForName(const QString &lower, bool english)
{
    for (int i = 0; i < LanguageTableSize; ++i) {
        if (lower == QLatin1String(LanguageTable[i].code))
            return lower;
    }
    // English names are tried whatever the interface language is, so "spanish" is also understood
    // in a Spanish interface.
    for (int i = 0; i < LanguageTableSize; ++i) {
        if (QString::fromUtf8(LanguageTable[i].en).toLower() == lower)
            return QString::fromLatin1(LanguageTable[i].code);
    }
    for (int i = 0; i < LanguageTableSize; ++i) {
        if (QString::fromUtf8(english ? LanguageTable[i].en : LanguageTable[i].es).toLower() == lower)
            return QString::fromLatin1(LanguageTable[i].code);
    }
    // Reached by codes such as "spa", whose entry has "es" in its code field and so was missed by
    // the first loop.
    if (lower.size() == 3) {
        if (auto it = threeLetterCodes().constFind(lower); it != threeLetterCodes().cend())
            return *it;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> langName(const QString &code, bool english)
{
    const QString lower = code.toLower();
    if (lower.isEmpty() || lower == QLatin1String("und"))
        return std::nullopt;
    QString base;
    if (lower == QLatin1String("rus"))
        base = QStringLiteral("ru");
    else if (auto it = threeLetterCodes().constFind(lower); it != threeLetterCodes().cend())
        base = *it;
    else {
        // A tag counts by its first part: "es-419" is looked up as "es".
        const QStringList parts = lower.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        base = parts.isEmpty() ? lower : parts.first();
    }
    const std::optional<QString> name = nameOf(base, english);
    // A name that merely spells its code, as "Vai" does for "vai", tells the user nothing new and
    // counts as none.
    if (!name || name->isEmpty() || name->toLower() == base)
        return std::nullopt;
    return capitalised(*name);
}

bool sameLanguage(const QString &a, const QString &b, bool english)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const std::optional<QString> na = langName(a, english);
    // Two empty optionals compare equal, so without the test of the first one, two unknown codes
    // would pass for the same language.
    return na && na == langName(b, english);
}

QStringList cleanNames(const QStringList &names, bool english)
{
    static const QRegularExpression trackOnly(QStringLiteral("^(track|pista|piste|spur)\\s*\\d+$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trackPrefix(QStringLiteral("^(track|pista|piste|spur)\\s*\\d+\\s*[-:]?\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    out.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names.at(i);
        const qsizetype open = name.indexOf(QLatin1Char('['));
        const qsizetype close = open < 0 ? -1 : name.indexOf(QLatin1Char(']'), open + 1);
        // Without a complete pair of brackets close is -1, and the name stays whole.
        if (close > open) {
            const QString inner = trimBlanks(name.mid(open + 1, close - open - 1));
            const QString prefix = trimBlanks(name.left(open), QStringLiteral(" -"));
            // The text before the bracket wins unless it is empty or just a track number: "Track 1
            // - [English]" gives "English", "Stereo - [Spanish]" gives "Stereo".
            name = prefix.isEmpty() || trackOnly.match(prefix).hasMatch() ? inner : prefix;
        }
        name = trimBlanks(name.remove(trackPrefix));
        if (const std::optional<QString> code = codeForName(name.toLower(), english)) {
            if (const std::optional<QString> known = nameOf(*code, english); known && !known->isEmpty())
                name = capitalised(*known);
        }
        // A bare "Track 7" has been stripped to nothing by now and is numbered by its place in the
        // list, so as the first entry it becomes "Track 1".
        if (name.isEmpty())
            name = trackNumberName(int(i) + 1, english);
        if (out.contains(name)) {
            // Earlier names that begin with this one are counted, numbered repeats included: a
            // third "English" finds "English" and "English 2" and becomes "English 3". A longer
            // name such as "English Commentary" counts too, so numbers can skip.
            qsizetype earlier = 0;
            for (const QString &prev : std::as_const(out))
                earlier += prev.startsWith(name) ? 1 : 0;
            name += QLatin1Char(' ') + QString::number(earlier + 1);
        }
        // Each name given yields exactly one entry, so an index into the result is also the index
        // of the track.
        out.append(name);
    }
    return out;
}

QString trackNumberName(int n, bool english)
{
    return (english ? QStringLiteral("Track ") : QStringLiteral("Pista ")) + QString::number(n);
}
