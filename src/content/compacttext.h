#pragma once

#include <QByteArray>
#include <QString>
#include <QTypeInfo>
#include <string_view>
#include <utility>

// A text of a catalog record (a name, a plot, a category id…), kept as
// UTF-8 in one small shared block: a hundred thousand records hold their
// texts for as long as a catalog is loaded, and a QString's UTF-16, header
// and 24-byte handle take two to three times the room. One pointer wide; an
// empty text holds no block. Copies share the block (its count is atomic, so
// texts pass between threads freely); the text itself never changes.
// A screen asks for the QString where it shows the text.
class CompactText
{
public:
    CompactText() = default;
    CompactText(const QString &text); // NOLINT: a record's text is written as a string
    CompactText(const char *utf8) : CompactText(fromUtf8(std::string_view(utf8 ? utf8 : ""))) {}
    CompactText(const CompactText &other) noexcept : m_d(other.m_d) { ref(); }
    CompactText(CompactText &&other) noexcept : m_d(std::exchange(other.m_d, nullptr)) {}
    CompactText &operator=(const CompactText &other) noexcept
    {
        CompactText copy(other);
        std::swap(m_d, copy.m_d);
        return *this;
    }
    CompactText &operator=(CompactText &&other) noexcept
    {
        std::swap(m_d, other.m_d);
        return *this;
    }
    ~CompactText() { deref(); }

    static CompactText fromUtf8(std::string_view utf8);

    bool isEmpty() const { return !m_d; }
    std::string_view utf8() const;
    QString toString() const;

    // The same block: equal without looking at the bytes.
    bool sharesWith(const CompactText &other) const { return m_d == other.m_d; }

    friend bool operator==(const CompactText &a, const CompactText &b) { return a.m_d == b.m_d || a.utf8() == b.utf8(); }
    friend bool operator==(const CompactText &a, const QString &b) { return a.toString() == b; }
    friend bool operator==(const CompactText &a, const char *b) { return a.utf8() == std::string_view(b ? b : ""); }

private:
    struct Block;
    void ref() const noexcept;
    void deref() noexcept;

    Block *m_d = nullptr;
};

size_t qHash(const CompactText &t, size_t seed = 0) noexcept;

// Appends UTF-8 text to `out`: one unit per byte while it is ASCII (nearly
// always, for catalog texts), made in place; the rest through Qt's decoder.
void appendUtf8(QString &out, std::string_view utf8);

Q_DECLARE_TYPEINFO(CompactText, Q_RELOCATABLE_TYPE);
