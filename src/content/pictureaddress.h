#pragma once

#include <QByteArray>
#include <QString>
#include <QTypeInfo>
#include <string>
#include <string_view>

// The address of a channel's logo or a poster, as a catalog holds it: a
// hundred thousand of them sit in memory for as long as the catalog is
// loaded, and nearly all of one server's addresses differ only after their
// last '/'. The part up to that '/' (scheme, host, port, folder) is kept
// once per process in a shared table; each address holds only its table
// entry and the rest, as UTF-8, in one small allocation (none when empty).
// The text is made again where a screen asks for it.
//
// A value: copies are deep, so addresses pass between threads freely.
class PictureAddress
{
public:
    PictureAddress() = default;
    PictureAddress(const QString &text); // NOLINT: an address is written as its text
    PictureAddress(const char *text) : PictureAddress(QString::fromUtf8(text)) {}
    PictureAddress(const PictureAddress &other);
    PictureAddress(PictureAddress &&other) noexcept : m_d(other.m_d) { other.m_d = nullptr; }
    PictureAddress &operator=(const PictureAddress &other);
    PictureAddress &operator=(PictureAddress &&other) noexcept
    {
        std::swap(m_d, other.m_d);
        return *this;
    }
    ~PictureAddress();

    // From the UTF-8 bytes of a text (as a JSON reader hands them over).
    static PictureAddress fromUtf8(std::string_view utf8);

    bool isEmpty() const { return !m_d; }
    QString toString() const;
    // The address's UTF-8 bytes, as QString::toUtf8() gives them.
    QByteArray toUtf8() const;
    // Appends the address as a JSON string literal, byte for byte as
    // JsonOut::appendString does its text.
    void appendJson(QByteArray &out) const;

    friend bool operator==(const PictureAddress &a, const PictureAddress &b);

    // Where the folders of a long list are looked up: the last one found is
    // kept, so the shared table (behind a lock) is asked only when the
    // folder changes. One per reading thread.
    class Reader
    {
    public:
        PictureAddress make(std::string_view utf8);

    private:
        std::string m_prefix;
        quint32 m_id = 0;
    };

    // Folders in the shared table (for tests and the benchmark).
    static quint32 sharedPrefixes();

private:
    struct Block;
    static PictureAddress make(quint32 prefix, std::string_view rest);
    std::string_view prefix() const;
    std::string_view rest() const;

    Block *m_d = nullptr;
};

size_t qHash(const PictureAddress &a, size_t seed = 0) noexcept;

Q_DECLARE_TYPEINFO(PictureAddress, Q_RELOCATABLE_TYPE);
