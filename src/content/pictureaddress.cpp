/*
 * Stores a picture's address as a shared folder id plus the remaining text, so that many addresses
 * in one folder hold its text once. The value is one word, m_p: zero for an empty address, a
 * tagged pointer to an arena entry, or a plain pointer to a heap Block. make() builds all three
 * forms, and prefixId() and rest() are where they are told apart for reading. Folder ids come from
 * a process-wide table that intern() fills under a lock and readers use without one.
 */
#include "pictureaddress.h"

#include "compacttext.h"
#include "jsondoc.h"
#include "textarena.h"

#include <QHashFunctions>
#include <QMutex>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

// Header of a heap allocation, with the text directly behind it and no terminating zero: a rest of
// "1.png" takes 8 + 5 = 13 bytes.
struct PictureAddress::Block
{
    quint32 prefix; // 0: none, the whole address is the rest
    quint32 size;   // of the rest, whose bytes follow
    char *bytes() { return reinterpret_cast<char *>(this + 1); }
};

namespace {

// The shared folders. Entries are made once and never change or go, so a
// reader needs no lock once it holds an id. The table is bounded: past its
// end, or for an unusually long folder, an address keeps its whole text.
struct Prefix
{
    std::string utf8;
    QString text;
};

// Id 0 means no folder, so the table holds at most 4095 of them.
constexpr quint32 kMaxPrefixes = 4096;
constexpr size_t kLongestPrefix = 512;

struct PrefixTable
{
    // Guards ids and the adding of entries; the two atomics below may be read without it.
    QMutex lock;
    std::unordered_map<std::string, quint32> ids;
    std::atomic<const Prefix *> entries[kMaxPrefixes] = {};
    std::atomic<quint32> count{1};
};

PrefixTable &table()
{
    // Made on first use and kept to the end: addresses in static data may
    // still read it while the process exits.
    static PrefixTable *const t = new PrefixTable;
    return *t;
}

// Returns the id of a folder, adding it when new, or 0 when it is empty, too long or finds the
// table full. The lookup comes before the check for a full table, so folders already in it keep
// their ids.
quint32 intern(std::string_view prefix)
{
    if (prefix.empty() || prefix.size() > kLongestPrefix)
        return 0;
    PrefixTable &t = table();
    QMutexLocker locker(&t.lock);
    std::string key(prefix);
    if (const auto it = t.ids.find(key); it != t.ids.end())
        return it->second;
    const quint32 id = t.count.load(std::memory_order_relaxed);
    if (id == kMaxPrefixes)
        return 0;
    auto *entry = new Prefix{key, QString::fromUtf8(prefix.data(), qsizetype(prefix.size()))};
    // The finished entry is stored with release order before its id is handed out, which pairs
    // with the acquire load in prefixEntry().
    t.entries[id].store(entry, std::memory_order_release);
    t.count.store(id + 1, std::memory_order_release);
    t.ids.emplace(std::move(key), id);
    return id;
}

// The id must be a non-zero result of intern(); slot 0 stays null.
const Prefix &prefixEntry(quint32 id)
{
    return *table().entries[id].load(std::memory_order_acquire);
}

// The folder of an address: up to its last '/', that included.
size_t folderLength(std::string_view utf8)
{
    // "img/a/1.png" has its last slash at index 5, so the folder is the 6 bytes "img/a/". Without
    // a slash the length is 0 and the whole text becomes the rest.
    const size_t slash = utf8.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

// With a prefix of 0, rest has to be the whole address. Empty text is stored in no other form than
// a zero m_p, which operator== relies on.
PictureAddress PictureAddress::make(quint32 prefix, std::string_view rest, TextArena *arena)
{
    PictureAddress out;
    if (prefix == 0 && rest.empty())
        return out;
    // Allows for the longest encoding of both numbers, so the entry fits whatever they take.
    // Larger texts, and calls without an arena, go to the heap.
    if (arena && rest.size() + 2 * TextArena::kMaxSizeBytes <= TextArena::kLargestEntry) {
        const auto size = quint32(rest.size());
        char *entry = arena->place(TextArena::sizeBytes(prefix) + TextArena::sizeBytes(size) + rest.size());
        // Folder id, then size, then text: prefixId() and rest() decode in this same order.
        char *bytes = TextArena::putSize(TextArena::putSize(entry, prefix), size);
        if (!rest.empty())
            std::memcpy(bytes, rest.data(), rest.size());
        out.m_p = reinterpret_cast<quintptr>(entry) | kInArena;
        return out;
    }
    // Keeps the size within its 32-bit field and the sum passed to malloc from overflowing where
    // size_t is 32 bits wide.
    if (rest.size() > std::numeric_limits<quint32>::max() - sizeof(Block))
        throw std::bad_alloc();
    auto *d = static_cast<Block *>(std::malloc(sizeof(Block) + rest.size()));
    if (!d)
        throw std::bad_alloc();
    d->prefix = prefix;
    d->size = quint32(rest.size());
    if (!rest.empty())
        std::memcpy(d->bytes(), rest.data(), rest.size());
    out.m_p = reinterpret_cast<quintptr>(d);
    return out;
}

PictureAddress PictureAddress::fromUtf8(std::string_view utf8)
{
    const size_t cut = folderLength(utf8);
    const quint32 id = intern(utf8.substr(0, cut));
    return make(id, id ? utf8.substr(cut) : utf8);
}

PictureAddress PictureAddress::Reader::make(std::string_view utf8, TextArena *arena)
{
    const size_t cut = folderLength(utf8);
    const std::string_view folder = utf8.substr(0, cut);
    // Runs of addresses from one folder take the table's lock once. A refusal (id 0) is remembered
    // in the same way.
    if (folder != m_prefix) {
        m_id = intern(folder);
        m_prefix = folder;
    }
    return PictureAddress::make(m_id, m_id ? utf8.substr(cut) : utf8, arena);
}

PictureAddress::PictureAddress(const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    *this = fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
}

PictureAddress::PictureAddress(const PictureAddress &other)
{
    // An arena entry is shared by taking another hold on it, whereas a heap block is duplicated.
    // The folder id is carried over as it is, without a table lookup.
    if (other.m_p & kInArena) {
        TextArena::hold(reinterpret_cast<const void *>(other.m_p & ~kInArena));
        m_p = other.m_p;
    } else if (other.m_p) {
        *this = make(other.prefixId(), other.rest());
    }
}

PictureAddress &PictureAddress::operator=(const PictureAddress &other)
{
    if (this != &other) {
        // The copy is made before anything is given up, so a failed allocation leaves this address
        // unchanged. The old value goes with the temporary.
        PictureAddress copy(other);
        std::swap(m_p, copy.m_p);
    }
    return *this;
}

// Each address gives back one hold or frees its own block; for an empty address free() gets null
// and does nothing.
PictureAddress::~PictureAddress()
{
    if (m_p & kInArena)
        TextArena::release(reinterpret_cast<const void *>(m_p & ~kInArena));
    else
        std::free(reinterpret_cast<Block *>(m_p));
}

quint32 PictureAddress::sharedPrefixes()
{
    return table().count.load(std::memory_order_acquire) - 1;
}

quint32 PictureAddress::prefixId() const
{
    if (m_p & kInArena) {
        const char *at = reinterpret_cast<const char *>(m_p & ~kInArena);
        return TextArena::getSize(at);
    }
    return m_p ? reinterpret_cast<const Block *>(m_p)->prefix : 0;
}

// The view points into the table, whose entries are never freed, so it may outlive this address.
// The view from rest() may not.
std::string_view PictureAddress::prefix() const
{
    const quint32 id = prefixId();
    return id ? std::string_view(prefixEntry(id).utf8) : std::string_view();
}

std::string_view PictureAddress::rest() const
{
    if (m_p & kInArena) {
        const char *at = reinterpret_cast<const char *>(m_p & ~kInArena);
        // Called only to move the pointer past the folder id.
        TextArena::getSize(at); // the folder
        const quint32 size = TextArena::getSize(at);
        return std::string_view(at, size);
    }
    if (!m_p)
        return std::string_view();
    auto *d = reinterpret_cast<Block *>(m_p);
    return std::string_view(d->bytes(), d->size);
}

QString PictureAddress::toString() const
{
    if (!m_p)
        return QString();
    QString out;
    const std::string_view tail = rest();
    if (const quint32 id = prefixId()) {
        const QString &head = prefixEntry(id).text;
        // Enough room, since UTF-8 text never decodes to more UTF-16 units than it has bytes. The
        // parts can be decoded separately because the cut follows a '/', never the middle of a
        // character.
        out.reserve(head.size() + qsizetype(tail.size()));
        out += head;
    }
    appendUtf8(out, tail);
    return out;
}

QByteArray PictureAddress::toUtf8() const
{
    const std::string_view head = prefix();
    const std::string_view tail = rest();
    QByteArray out;
    out.reserve(qsizetype(head.size() + tail.size()));
    out.append(head.data(), qsizetype(head.size()));
    out.append(tail.data(), qsizetype(tail.size()));
    return out;
}

void PictureAddress::appendJson(QByteArray &out) const
{
    JsonOut::appendUtf8String(out, prefix(), rest());
}

bool operator==(const PictureAddress &a, const PictureAddress &b)
{
    if (!a.m_p || !b.m_p)
        return !a.m_p && !b.m_p;
    if (a.m_p == b.m_p)
        return true;
    if (a.prefixId() == b.prefixId())
        return a.rest() == b.rest();
    // Two splits of one text: an address kept whole when the table was full.
    const std::string_view ha = a.prefix(), ta = a.rest(), hb = b.prefix(), tb = b.rest();
    if (ha.size() + ta.size() != hb.size() + tb.size())
        return false;
    // Reads both parts as one string, so id 0 with "img/a/1.png" (0 + 11 bytes) equals the folder
    // "img/a/" with "1.png" (6 + 5).
    const auto at = [](std::string_view h, std::string_view t, size_t i) { return i < h.size() ? h[i] : t[i - h.size()]; };
    for (size_t i = 0, n = ha.size() + ta.size(); i < n; ++i)
        if (at(ha, ta, i) != at(hb, tb, i))
            return false;
    return true;
}

size_t qHash(const PictureAddress &a, size_t seed) noexcept
{
    // Hashes the joined text, not the folder id, because addresses that compare equal may be split
    // differently and must hash alike.
    return qHash(a.toUtf8(), seed);
}
