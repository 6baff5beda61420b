/*
 * Keeps a text as one word: zero when empty, a heap block's address, or an arena entry's address
 * with the lowest bit set. The fromUtf8() functions build that word; ref(), deref() and utf8()
 * branch on the bit to find the count and the bytes. An empty text must stay zero, since isEmpty()
 * looks at nothing else.
 */
#include "compacttext.h"

#include "textarena.h"

#include <QHashFunctions>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Header and bytes share one allocation, so the text starts right at `this + 1` and a single
// free() returns both.
struct CompactText::Block
{
    std::atomic<quint32> refs;
    quint32 size; // of the UTF-8 bytes that follow
    char *bytes() { return reinterpret_cast<char *>(this + 1); }
};

CompactText CompactText::fromUtf8(std::string_view utf8)
{
    CompactText out;
    if (utf8.empty())
        return out;
    // Keeps the length within its 32-bit field and the sum given to malloc from wrapping where
    // size_t is 32 bits.
    if (utf8.size() > std::numeric_limits<quint32>::max() - sizeof(Block))
        throw std::bad_alloc();
    auto *d = static_cast<Block *>(std::malloc(sizeof(Block) + utf8.size()));
    if (!d)
        throw std::bad_alloc();
    // malloc returns raw memory, so the counter has to be constructed. It starts at 1 for `out`,
    // which therefore takes no ref().
    new (&d->refs) std::atomic<quint32>(1);
    d->size = quint32(utf8.size());
    std::memcpy(d->bytes(), utf8.data(), utf8.size());
    out.m_p = reinterpret_cast<quintptr>(d);
    return out;
}

CompactText CompactText::fromUtf8(std::string_view utf8, TextArena &arena)
{
    // Reckons with the longest size prefix, so a text that passes fits whatever its prefix takes.
    if (utf8.empty() || utf8.size() + TextArena::kMaxSizeBytes > TextArena::kLargestEntry)
        return fromUtf8(utf8);
    const auto size = quint32(utf8.size());
    char *entry = arena.place(TextArena::sizeBytes(size) + utf8.size());
    std::memcpy(TextArena::putSize(entry, size), utf8.data(), utf8.size());
    CompactText out;
    out.m_p = reinterpret_cast<quintptr>(entry) | kInArena;
    return out;
}

CompactText::CompactText(const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    *this = fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void CompactText::ref() const noexcept
{
    // Relaxed order is enough: the source already holds a reference, so the count cannot reach
    // zero meanwhile.
    if (m_p & kInArena)
        TextArena::hold(reinterpret_cast<const void *>(m_p & ~kInArena));
    else if (m_p)
        reinterpret_cast<Block *>(m_p)->refs.fetch_add(1, std::memory_order_relaxed);
}

void CompactText::deref() noexcept
{
    if (m_p & kInArena) {
        TextArena::release(reinterpret_cast<const void *>(m_p & ~kInArena));
    } else if (m_p) {
        auto *d = reinterpret_cast<Block *>(m_p);
        // fetch_sub returns the count before the decrement, so 1 means this was the last holder.
        // The acquire-release order makes the other holders' reads finish before the block is
        // freed.
        if (d->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            d->refs.~atomic();
            std::free(d);
        }
    }
    m_p = 0;
}

// The view borrows the stored bytes and is valid only while some CompactText holds the same text.
std::string_view CompactText::utf8() const
{
    if (m_p & kInArena) {
        const char *at = reinterpret_cast<const char *>(m_p & ~kInArena);
        const quint32 size = TextArena::getSize(at);
        return std::string_view(at, size);
    }
    if (!m_p)
        return std::string_view();
    auto *d = reinterpret_cast<Block *>(m_p);
    return std::string_view(d->bytes(), d->size);
}

QString CompactText::toString() const
{
    if (!m_p)
        return QString();
    QString out;
    appendUtf8(out, utf8());
    return out;
}

void appendUtf8(QString &out, std::string_view utf8)
{
    if (utf8.empty())
        return;
    const qsizetype start = out.size();
    out.resize(start + qsizetype(utf8.size()));
    QChar *dst = out.data() + start;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // All bytes before `i` were ASCII, so `i` starts a character. For "abcé" three units stay
        // and the last two bytes go to the decoder.
        if (c >= 0x80) {
            out.truncate(start + qsizetype(i));
            out += QString::fromUtf8(utf8.data() + i, qsizetype(utf8.size() - i));
            return;
        }
        *dst++ = QChar(c);
    }
}

// Hashes the bytes, not the address, so equal texts hash alike wherever they are stored.
size_t qHash(const CompactText &t, size_t seed) noexcept
{
    const std::string_view b = t.utf8();
    return qHashBits(b.data(), b.size(), seed);
}
