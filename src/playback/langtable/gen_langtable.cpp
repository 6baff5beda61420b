// Build-time tool: writes the table of ISO 639 language names in English and
// Spanish from Debian's iso-codes (the ISO 639-2 list and its Spanish
// translation catalogue). Usage: gen_langtable <iso_639-2.json> <es .mo> <out.cpp>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

namespace {

// The entries of a GNU gettext catalogue: original -> translation.
QHash<QByteArray, QByteArray> readMo(const QByteArray &mo)
{
    QHash<QByteArray, QByteArray> out;
    // The header of a gettext catalogue is seven 32-bit words, 28 bytes. A shorter file gives an
    // empty hash, which main reports as an unexpected file.
    if (mo.size() < 28)
        return out;
    const auto *d = reinterpret_cast<const uchar *>(mo.constData());
    const quint32 magic = qFromLittleEndian<quint32>(d);
    // The magic number is written in the byte order of the machine that built the catalogue, so it
    // tells how every later word is to be read.
    const bool le = magic == 0x950412de;
    if (!le && qFromBigEndian<quint32>(d) != 0x950412de)
        return out;
    // A read outside the file gives 0 instead of touching memory past the buffer.
    auto word = [&](qsizetype at) -> quint32 {
        if (at < 0 || at + 4 > mo.size())
            return 0;
        return le ? qFromLittleEndian<quint32>(d + at) : qFromBigEndian<quint32>(d + at);
    };
    const quint32 n = word(8), orig = word(12), trans = word(16);
    // Each table row is 8 bytes, the length and then the offset of the text: with a table at 28,
    // row 3 has its length at 52 and its offset at 56.
    auto string = [&](quint32 table, quint32 i) -> QByteArray {
        const quint32 len = word(qsizetype(table) + qsizetype(i) * 8);
        const quint32 off = word(qsizetype(table) + qsizetype(i) * 8 + 4);
        if (qsizetype(off) + qsizetype(len) > mo.size())
            return {};
        return mo.mid(off, len);
    };
    for (quint32 i = 0; i < n; ++i)
        out.insert(string(orig, i), string(trans, i));
    return out;
}

// "Spanish; Castilian" -> "Spanish".
QString firstName(const QString &name)
{
    return name.section(QLatin1Char(';'), 0, 0).trimmed();
}

// Bytes outside printable ASCII become octal escapes, "ñ" giving \303\261. An octal escape ends
// after three digits, so a digit that follows in the text is not taken into it; hence the padding
// with zeros.
QByteArray literal(const QString &s)
{
    QByteArray out = "\"";
    for (const char c : s.toUtf8()) {
        const auto u = uchar(c);
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (u < 0x20 || u >= 0x7f)
            out += QByteArray("\\") + QByteArray::number(u, 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out + '"';
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_langtable <iso_639-2.json> <es iso_639-2.mo> <out.cpp>\n");
        return 2;
    }
    QFile json(QString::fromLocal8Bit(argv[1]));
    QFile mo(QString::fromLocal8Bit(argv[2]));
    if (!json.open(QIODevice::ReadOnly) || !mo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gen_langtable: cannot read the iso-codes files\n");
        return 1;
    }
    // Broken JSON or a missing key passes down this chain as empty values, so the check for an
    // empty list below catches both.
    const QJsonArray list = QJsonDocument::fromJson(json.readAll()).object().value(QStringLiteral("639-2")).toArray();
    const QHash<QByteArray, QByteArray> spanish = readMo(mo.readAll());
    if (list.isEmpty() || spanish.isEmpty()) {
        std::fprintf(stderr, "gen_langtable: unexpected iso-codes files\n");
        return 1;
    }
    QByteArray out = "// Generated from Debian's iso-codes at build time.\n#include \"languagetable.h\"\n\n"
                     "const LanguageEntry LanguageTable[] = {\n";
    int count = 0;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        const QString a2 = o.value(QStringLiteral("alpha_2")).toString();
        const QString a3 = o.value(QStringLiteral("alpha_3")).toString();
        const QString bib = o.value(QStringLiteral("bibliographic")).toString();
        // The whole name is the key into the catalogue; it is cut to its first part only when the
        // row is written.
        const QString name = o.value(QStringLiteral("name")).toString();
        if (a3.isEmpty() || name.isEmpty())
            continue;
        // An untranslated name reads as the original, as gettext gives it.
        const QByteArray es = spanish.value(name.toUtf8());
        const QString esName = es.isEmpty() ? name : QString::fromUtf8(es);
        // The values must stand in the order of LanguageEntry's fields.
        out += "    {" + literal(a2.isEmpty() ? a3 : a2) + ", " + literal(a3) + ", " + literal(bib) + ", "
               + literal(firstName(name)) + ", " + literal(firstName(esName)) + "},\n";
        // Counts the rows written, not the records read, since some are skipped.
        ++count;
    }
    out += "};\nconst int LanguageTableSize = " + QByteArray::number(count) + ";\n";
    // The target is replaced only by commit, so a failed write leaves an earlier table as it was.
    QSaveFile file(QString::fromLocal8Bit(argv[3]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "gen_langtable: cannot write the table\n");
        return 1;
    }
    return 0;
}
