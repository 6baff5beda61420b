#pragma once

#include <QByteArray>
#include <QString>
#include <QTypeInfo>
#include <string>
#include <string_view>

class TextArena;

// The address of a channel's logo or a poster, as a catalog holds it: a
// hundred thousand of them sit in memory for as long as the catalog is
// loaded, and nearly all of one server's addresses differ only after their
// last '/'. The part up to that '/' (scheme, host, port, folder) is kept
// once per process in a shared table; each address holds only its table
// entry and the rest, as UTF-8: in its list's arena (see TextArena) when read
// with one, else in one small allocation (none when empty). The text is made
// again where a screen asks for it.
//
// A value that passes between threads freely: a copy of an address in an
// arena shares the entry (its chunk counts holders atomically), a copy of any
// other is deep.
class PictureAddress
{
public:
    PictureAddress() = default;
    PictureAddress(const QString &text); // NOLINT: an address is written as its text
    PictureAddress(const char *text) : PictureAddress(QString::fromUtf8(text)) {}
    PictureAddress(const PictureAddress &other);
    PictureAddress(PictureAddress &&other) noexcept : m_p(other.m_p) { other.m_p = 0; }
    PictureAddress &operator=(const PictureAddress &other);
    PictureAddress &operator=(PictureAddress &&other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~PictureAddress();

    // From the UTF-8 bytes of a text (as a JSON reader hands them over).
    static PictureAddress fromUtf8(std::string_view utf8);

    bool isEmpty() const { return !m_p; }
    // Whether the address lives in an arena (for tests).
    bool inArena() const { return m_p & kInArena; }
    QString toString() const;
    // The address's UTF-8 bytes, as QString::toUtf8() gives them.
    QByteArray toUtf8() const;
    // Appends the address as a JSON string literal, byte for byte as
    // JsonOut::appendString does its text.
    void appendJson(QByteArray &out) const;

    friend bool operator==(const PictureAddress &a, const PictureAddress &b);

    // Where the folders of a long list are looked up: the last one found is
    // kept, so the shared table (behind a lock) is asked only when the
    // folder changes. One per reading thread. With an arena, the addresses
    // are kept there.
    class Reader
    {
    public:
        PictureAddress make(std::string_view utf8, TextArena *arena = nullptr);

    private:
        std::string m_prefix;
        quint32 m_id = 0;
    };

    // Folders in the shared table (for tests and the benchmark).
    static quint32 sharedPrefixes();

private:
    struct Block;
    // Set on the address of an arena's entry (see CompactText).
    static constexpr quintptr kInArena = 1;
    static PictureAddress make(quint32 prefix, std::string_view rest, TextArena *arena = nullptr);
    quint32 prefixId() const;
    std::string_view prefix() const;
    std::string_view rest() const;

    // A Block, or an arena's entry (its folder's id, then the rest's length
    // and bytes) marked with kInArena.
    quintptr m_p = 0;
};

size_t qHash(const PictureAddress &a, size_t seed = 0) noexcept;

Q_DECLARE_TYPEINFO(PictureAddress, Q_RELOCATABLE_TYPE);
