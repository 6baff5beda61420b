#pragma once

#include <QtGlobal>
#include <cstddef>
#include <string_view>

// Where the texts of one long list are kept: one after another in large
// chunks instead of one heap block each. A catalog of 160,000 records holds
// some 350,000 texts of 10 to 40 bytes; as blocks of their own each cost a
// header, the allocator's 8 bytes and its rounding to 16, about as much again
// as the text. Here an entry costs its length (one or two bytes) and at most
// one byte to keep it at an even address.
//
// A chunk is aligned on its own size, so an entry finds its chunk from its
// address alone, and it counts the values that point into it: copies of a
// record share their texts (atomically counted, so records pass between
// threads freely), and a chunk goes back to the system with the last value
// that points into it. One arena fills one chunk at a time and belongs to one
// thread; what it made lives on without it.
class TextArena
{
public:
    static constexpr size_t kChunkBytes = 64 * 1024;
    // Longer entries are not placed here (the caller keeps them in a block of
    // their own), so a chunk is never left mostly empty.
    static constexpr size_t kLargestEntry = 4 * 1024;

    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;
    ~TextArena();

    // Room for an entry of `bytes` bytes (at most kLargestEntry) at an even
    // address; the entry holds its chunk until it is released.
    char *place(size_t bytes);

    // One more holder of the entry's chunk, and one fewer (the last frees it).
    static void hold(const void *entry) noexcept;
    static void release(const void *entry) noexcept;

    // Chunks alive in the process (for tests and the benchmark).
    static qsizetype liveChunks();

    // The length prefix of an entry: 7 bits a byte, low bits first.
    static constexpr size_t kMaxSizeBytes = 5;
    static size_t sizeBytes(quint32 n) { return n < 0x80 ? 1 : n < 0x4000 ? 2 : n < 0x200000 ? 3 : n < 0x10000000 ? 4 : 5; }
    static char *putSize(char *at, quint32 n)
    {
        while (n >= 0x80) {
            *at++ = char(0x80 | (n & 0x7f));
            n >>= 7;
        }
        *at++ = char(n);
        return at;
    }
    static quint32 getSize(const char *&at)
    {
        quint32 n = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = static_cast<unsigned char>(*at++);
            n |= quint32(b & 0x7f) << shift;
            if (b < 0x80)
                return n;
        }
    }

private:
    struct Chunk;
    static Chunk *chunkOf(const void *entry) noexcept;
    void leave() noexcept;

    Chunk *m_chunk = nullptr;
    size_t m_used = 0;
    // Holds taken on m_chunk in advance and not yet handed to an entry: an
    // entry made here costs no atomic operation.
    quint64 m_spare = 0;
};
