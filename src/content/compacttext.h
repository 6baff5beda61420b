#pragma once

#include <QByteArray>
#include <QString>
#include <QTypeInfo>
#include <string_view>
#include <utility>

class TextArena;

// A text of a catalog record (a name, a plot, a category id…), kept as
// UTF-8: a hundred thousand records hold their texts for as long as a
// catalog is loaded, and a QString's UTF-16, header and 24-byte handle take
// two to three times the room. One pointer wide; an empty text holds
// nothing. The text of a long list lives in that list's arena (see
// TextArena); any other in one small block of its own. Copies share the
// text (counted atomically, so texts pass between threads freely); the text
// itself never changes. A screen asks for the QString where it shows the text.
class CompactText
{
public:
    CompactText() = default;
    CompactText(const QString &text); // NOLINT: a record's text is written as a string
    CompactText(const char *utf8) : CompactText(fromUtf8(std::string_view(utf8 ? utf8 : ""))) {}
    CompactText(const CompactText &other) noexcept : m_p(other.m_p) { ref(); }
    CompactText(CompactText &&other) noexcept : m_p(std::exchange(other.m_p, 0)) {}
    CompactText &operator=(const CompactText &other) noexcept
    {
        CompactText copy(other);
        std::swap(m_p, copy.m_p);
        return *this;
    }
    CompactText &operator=(CompactText &&other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CompactText() { deref(); }

    static CompactText fromUtf8(std::string_view utf8);
    // The same, kept in `arena` (a long text still gets a block of its own).
    static CompactText fromUtf8(std::string_view utf8, TextArena &arena);

    bool isEmpty() const { return !m_p; }
    std::string_view utf8() const;
    QString toString() const;

    // The same text in memory: equal without looking at the bytes.
    bool sharesWith(const CompactText &other) const { return m_p == other.m_p; }
    // Whether the text lives in an arena (for tests).
    bool inArena() const { return m_p & kInArena; }

    friend bool operator==(const CompactText &a, const CompactText &b) { return a.m_p == b.m_p || a.utf8() == b.utf8(); }
    friend bool operator==(const CompactText &a, const QString &b) { return a.toString() == b; }
    friend bool operator==(const CompactText &a, const char *b) { return a.utf8() == std::string_view(b ? b : ""); }

private:
    struct Block;
    // Set on the address of an arena's entry (entries lie at even addresses;
    // a block's address is the allocator's, aligned on at least 8).
    static constexpr quintptr kInArena = 1;
    void ref() const noexcept;
    void deref() noexcept;

    quintptr m_p = 0;
};

size_t qHash(const CompactText &t, size_t seed = 0) noexcept;

// Appends UTF-8 text to `out`: one unit per byte while it is ASCII (nearly
// always, for catalog texts), made in place; the rest through Qt's decoder.
void appendUtf8(QString &out, std::string_view utf8);

Q_DECLARE_TYPEINFO(CompactText, Q_RELOCATABLE_TYPE);
