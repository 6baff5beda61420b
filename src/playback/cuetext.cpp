/*
 * Makes plain text in one pass from left to right: plainCueText copies characters, jumps over
 * closed tags and replaces the entities that decodeEntity knows.
 */
#include "cuetext.h"

namespace {

QString decodeEntity(QStringView name)
{
    if (name == u"amp")
        return QStringLiteral("&");
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    if (name == u"quot")
        return QStringLiteral("\"");
    if (name == u"apos")
        return QStringLiteral("'");
    if (name == u"nbsp")
        return QString(QChar(0xA0));
    if (name.size() > 1 && name.front() == u'#') {
        bool ok = false;
        const bool hex = name.size() > 2 && (name[1] == u'x' || name[1] == u'X');
        const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and values above 0x10FFFF give an empty result, and the caller then
        // keeps the entity as written.
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
    }
    return {};
}

} // namespace

QString plainCueText(const QString &markup)
{
    QString out;
    out.reserve(markup.size());
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar ch = markup.at(i);
        if (ch == u'<') {
            const qsizetype end = markup.indexOf(u'>', i + 1);
            // A '<' with no later '>' stays as an ordinary character.
            if (end > i) {
                i = end;
                continue;
            }
        } else if (ch == u'&') {
            const qsizetype end = markup.indexOf(u';', i + 1);
            // Allows nine characters between '&' and ';', enough for #x10FFFF.
            if (end > i && end - i <= 10) {
                const QString decoded = decodeEntity(QStringView(markup).mid(i + 1, end - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    // Moves past the entity, so decoded text is not read again: &amp;lt; becomes
                    // &lt; and stays so.
                    i = end;
                    continue;
                }
            }
        }
        out += ch;
    }
    // Trimming after decoding also removes a no-break space at either end.
    return out.trimmed();
}
