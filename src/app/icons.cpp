/*
 * Translates the screens' symbol names into characters of the bundled icon font. A constant table
 * holds the pairs, and index() turns it into a hash on first use; codePoint() is the one lookup,
 * and glyph() and has() both build on it. An unknown name gives code point 0, which becomes an
 * empty string or false instead of an error. names() reads the table itself, so it keeps the
 * table's order, which the hash would lose.
 */
#include "icons.h"

#include "fonts.h"

#include <QHash>
#include <array>

namespace {

// One symbol and its character. Entries are filled by position, so the order of these fields must
// match the rows of the table. Several symbols may share a code point, as "gobackward.10" and
// "goforward.10" do, so a code point can't be traced back to one symbol.
struct Entry
{
    // Must be unique: with a repeated symbol the later row would win in the hash, while names()
    // would list both. Plain ASCII, since it is read as Latin-1.
    const char *symbol; // the name the screens use
    const char *glyph;  // the Material Design Icons name, for the reader
    // Must not be 0, because the lookups use 0 to mean that the name is unknown.
    char32_t codePoint;
};

// Sorted by symbol name. Code points are those of the Material Design Icons
// font shipped in the resources.
constexpr std::array kTable{
    Entry{"arrow.clockwise", "refresh", 0xF450},
    Entry{"arrow.counterclockwise", "replay", 0xF459},
    Entry{"arrow.down.right.and.arrow.up.left", "arrow-compress", 0xF615},
    Entry{"arrow.down.to.line", "download", 0xF1DA},
    Entry{"arrow.triangle.2.circlepath", "sync", 0xF4E6},
    Entry{"arrow.up.arrow.down", "swap-vertical", 0xF4E2},
    Entry{"arrow.up.left.and.arrow.down.right", "arrow-expand", 0xF616},
    Entry{"bell.fill", "bell", 0xF09A},
    Entry{"bubble.left.fill", "message", 0xF361},
    Entry{"calendar", "calendar", 0xF0ED},
    Entry{"captions.bubble", "closed-caption", 0xF15E},
    Entry{"captions.bubble.fill", "closed-caption", 0xF15E},
    Entry{"checkmark", "check", 0xF12C},
    Entry{"chevron.down", "chevron-down", 0xF140},
    Entry{"chevron.left", "chevron-left", 0xF141},
    Entry{"chevron.left.2", "chevron-double-left", 0xF13D},
    Entry{"chevron.right", "chevron-right", 0xF142},
    Entry{"chevron.right.2", "chevron-double-right", 0xF13E},
    Entry{"chevron.up", "chevron-up", 0xF143},
    Entry{"chevron.up.chevron.down", "unfold-more", 0xF54F},
    Entry{"clock.arrow.circlepath", "history", 0xF2DA},
    Entry{"clock.badge.exclamationmark", "clock-alert", 0xF5CE},
    Entry{"dot.radiowaves.left.and.right", "access-point", 0xF002},
    Entry{"ellipsis", "dots-horizontal", 0xF1D8},
    Entry{"exclamationmark.circle.fill", "alert-circle", 0xF028},
    Entry{"eye", "eye", 0xF208},
    Entry{"eye.slash", "eye-off", 0xF209},
    Entry{"film", "filmstrip", 0xF230},
    Entry{"film.fill", "movie", 0xF381},
    Entry{"folder", "folder-outline", 0xF256},
    Entry{"folder.fill", "folder", 0xF24B},
    Entry{"forward.end.fill", "skip-next", 0xF4AD},
    Entry{"gearshape.fill", "settings", 0xF493},
    Entry{"globe", "web", 0xF59F},
    // A turning arrow with room inside for the seconds; the forward one is
    // the same arrow, drawn mirrored by the player's skip button.
    Entry{"gobackward.10", "replay", 0xF459},
    Entry{"goforward.10", "replay", 0xF459},
    Entry{"house.fill", "home", 0xF2DC},
    Entry{"info.circle", "information-outline", 0xF2FD},
    Entry{"info.circle.fill", "information", 0xF2FC},
    Entry{"list.bullet", "format-list-bulleted", 0xF279},
    Entry{"lock", "lock", 0xF33E},
    Entry{"magnifyingglass", "magnify", 0xF349},
    Entry{"megaphone.fill", "bullhorn", 0xF0E6},
    Entry{"minus.circle.fill", "minus-circle", 0xF376},
    Entry{"pause.fill", "pause", 0xF3E4},
    Entry{"person", "account-outline", 0xF013},
    Entry{"person.2", "account-multiple", 0xF00E},
    Entry{"person.badge.plus", "account-plus", 0xF014},
    Entry{"person.fill", "account", 0xF004},
    Entry{"photo", "image", 0xF2E9},
    Entry{"play.fill", "play", 0xF40A},
    Entry{"play.rectangle", "play-box-outline", 0xF40B},
    Entry{"play.rectangle.on.rectangle.fill", "animation", 0xF5D8},
    Entry{"play.tv", "television-guide", 0xF503},
    Entry{"plus", "plus", 0xF415},
    Entry{"rectangle.arrowtriangle.2.outward", "crop-free", 0xF19F},
    Entry{"rectangle.portrait.and.arrow.right", "logout", 0xF343},
    Entry{"server.rack", "server", 0xF48B},
    Entry{"sparkles", "auto-fix", 0xF068},
    Entry{"speaker.slash.fill", "volume-off", 0xF581},
    Entry{"speaker.wave.1.fill", "volume-low", 0xF57F},
    Entry{"speaker.wave.2.fill", "volume-medium", 0xF580},
    Entry{"speaker.wave.3.fill", "volume-high", 0xF57E},
    Entry{"speedometer", "speedometer", 0xF4C5},
    Entry{"square.grid.2x2", "view-grid", 0xF570},
    Entry{"star", "star-outline", 0xF4D2},
    Entry{"star.fill", "star", 0xF4CE},
    Entry{"trash", "delete", 0xF1C0},
    Entry{"tray", "inbox", 0xF2FB},
    Entry{"tv", "television", 0xF502},
    Entry{"wifi.exclamationmark", "wifi-off", 0xF5AA},
    Entry{"xmark", "close", 0xF156},
    Entry{"xmark.circle.fill", "close-circle", 0xF159},
};

const QHash<QString, char32_t> &index()
{
    // Built once, on the first call, and only read afterwards. C++ makes this initialisation
    // thread-safe, so no lock is needed here.
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> m;
        m.reserve(qsizetype(kTable.size()));
        for (const Entry &e : kTable)
            m.insert(QString::fromLatin1(e.symbol), e.codePoint);
        return m;
    }();
    return map;
}

} // namespace

char32_t Icons::codePoint(const QString &name)
{
    // Matches the whole name with its case: "star" and "star.fill" are separate entries, and there
    // is no fallback from one to the other.
    return index().value(name, 0);
}

QString Icons::glyph(const QString &name)
{
    const char32_t cp = codePoint(name);
    // The length of 1 is needed because cp is a single value with no terminator after it. For
    // "play.fill" this gives the one character U+F40A, which shows as the icon only when drawn in
    // the font that family() names.
    return cp ? QString::fromUcs4(&cp, 1) : QString();
}

bool Icons::has(const QString &name)
{
    return codePoint(name) != 0;
}

QStringList Icons::names()
{
    QStringList out;
    out.reserve(qsizetype(kTable.size()));
    for (const Entry &e : kTable)
        out << QString::fromLatin1(e.symbol);
    return out;
}

QString Icons::family()
{
    // Shares the name that registerFonts() checks for, so the text and the loaded font can't drift
    // apart.
    return iconFontFamily();
}
