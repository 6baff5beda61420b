#include "textarena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

struct TextArena::Chunk
{
    std::atomic<quint64> holds;
    static constexpr size_t kHeader = 16; // entries start here
};

namespace {

// Holds a new chunk starts with, handed out one by one to its entries:
// more than a chunk can ever hold entries.
constexpr quint64 kAdvance = quint64(1) << 40;

std::atomic<qsizetype> g_liveChunks{0};

// Chunks are mapped straight from the system, aligned on their size: pages
// not yet written take no memory, and a freed chunk goes back at once,
// wherever it lies among other allocations.
void *allocateChunk()
{
    constexpr size_t size = TextArena::kChunkBytes;
#if defined(Q_OS_LINUX)
    void *p = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + size - 1) & ~std::uintptr_t(size - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (const std::uintptr_t tail = start + 2 * size - (aligned + size))
        munmap(reinterpret_cast<void *>(aligned + size), tail);
    return reinterpret_cast<void *>(aligned);
#else
    void *p = std::aligned_alloc(size, size);
    if (!p)
        throw std::bad_alloc();
    return p;
#endif
}

void freeChunk(void *p)
{
#if defined(Q_OS_LINUX)
    munmap(p, TextArena::kChunkBytes);
#else
    std::free(p);
#endif
}

} // namespace

TextArena::~TextArena()
{
    leave();
}

void TextArena::leave() noexcept
{
    if (!m_chunk)
        return;
    if (m_chunk->holds.fetch_sub(m_spare, std::memory_order_acq_rel) == m_spare) {
        m_chunk->holds.~atomic();
        freeChunk(m_chunk);
        g_liveChunks.fetch_sub(1, std::memory_order_relaxed);
    }
    m_chunk = nullptr;
    m_spare = 0;
}

char *TextArena::place(size_t bytes)
{
    Q_ASSERT(bytes <= kLargestEntry);
    m_used += m_used & 1;
    if (!m_chunk || m_used + bytes > kChunkBytes) {
        leave();
        auto *c = static_cast<Chunk *>(allocateChunk());
        new (&c->holds) std::atomic<quint64>(kAdvance);
        g_liveChunks.fetch_add(1, std::memory_order_relaxed);
        m_chunk = c;
        m_spare = kAdvance;
        m_used = Chunk::kHeader;
    }
    char *at = reinterpret_cast<char *>(m_chunk) + m_used;
    m_used += bytes;
    --m_spare;
    return at;
}

TextArena::Chunk *TextArena::chunkOf(const void *entry) noexcept
{
    return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(entry) & ~std::uintptr_t(kChunkBytes - 1));
}

void TextArena::hold(const void *entry) noexcept
{
    chunkOf(entry)->holds.fetch_add(1, std::memory_order_relaxed);
}

void TextArena::release(const void *entry) noexcept
{
    Chunk *c = chunkOf(entry);
    if (c->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        c->holds.~atomic();
        freeChunk(c);
        g_liveChunks.fetch_sub(1, std::memory_order_relaxed);
    }
}

qsizetype TextArena::liveChunks()
{
    return g_liveChunks.load(std::memory_order_relaxed);
}
