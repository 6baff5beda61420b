/*
 * Brings texts to a common form for searching and reads rating texts as numbers, with no shared
 * state and no locale. fold() trims the ends, then takes a short path for ASCII or a Unicode path
 * for the rest. ratingValue() checks the whole grammar itself and leaves only the conversion to
 * std::from_chars.
 */
#include "textfold.h"

#include <charconv>
#include <cmath>

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString fold(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1]))
        --end;
    text = text.mid(begin, end - begin);

    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        // The common case: nothing to decompose and only A-Z to fold.
        QString out(text.size(), Qt::Uninitialized);
        QChar *d = out.data();
        for (QChar c : text) {
            const char16_t u = c.unicode();
            *d++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
        }
        return out;
    }
    // Decomposing comes first because it splits an accent from its letter: "Ñ" becomes "N" and a
    // combining tilde, the tilde is dropped and "N" folds to "n". Spacing marks are kept.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_Enclosing)
            kept.append(c);
    }
    return kept.toCaseFolded();
}

double ratingValue(QStringView text)
{
    // Long enough for any sensible number; longer texts are not ratings.
    constexpr qsizetype MaxLen = 64;
    // The length limit also keeps the copy below within `buf`.
    if (text.isEmpty() || text.size() > MaxLen)
        return 0;
    char buf[MaxLen];
    qsizetype n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Must precede the narrowing to char, which would turn U+0135 into '5'.
        if (u >= 0x80)
            return 0;
        buf[n++] = u == u',' ? '.' : char(u);
    }
    // Moves `i` past a run of digits and tells whether there was at least one.
    auto digits = [&](qsizetype &i) {
        const qsizetype start = i;
        while (i < n && buf[i] >= '0' && buf[i] <= '9')
            ++i;
        return i > start;
    };
    qsizetype i = 0;
    if (buf[i] == '+' || buf[i] == '-')
        ++i;
    // Digits on at least one side of the point: "5", "5.", ".5", "5.5".
    const bool whole = digits(i);
    bool fraction = false;
    if (i < n && buf[i] == '.') {
        ++i;
        fraction = digits(i);
    }
    if (!whole && !fraction)
        return 0;
    if (i < n && (buf[i] == 'e' || buf[i] == 'E')) {
        ++i;
        if (i < n && (buf[i] == '+' || buf[i] == '-'))
            ++i;
        // from_chars alone would read "5e" as 5 and stop at the "e"; here it is 0.
        if (!digits(i))
            return 0;
    }
    // Trailing text fails the whole: "5.5/10" stops at the slash and gives 0.
    if (i != n)
        return 0;
    // from_chars takes no sign "+" and no locale.
    const char *first = buf[0] == '+' ? buf + 1 : buf;
    double v = 0;
    const auto r = std::from_chars(first, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(v))
        return 0;
    return v;
}
