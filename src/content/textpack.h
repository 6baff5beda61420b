#pragma once

#include "compacttext.h"
#include "pictureaddress.h"
#include "textarena.h"

#include <QString>
#include <cstring>
#include <string_view>
#include <vector>

// What reading a long list keeps from record to record, so that a catalog of
// 100,000 records takes little more memory than its file:
// - the records' texts are kept one after another in the list's arena;
// - texts that repeat across the list (category ids, ratings, extensions,
//   years) are made once and shared by the records;
// - picture addresses find their folder in the shared table once per
//   change of folder.
class TextPack
{
public:
    // A record's own text, in the list's arena.
    CompactText text(std::string_view sv) { return CompactText::fromUtf8(sv, m_arena); }
    // A category id as a QString, shared.
    QString pooled(std::string_view sv) { return m_strings.pooled(sv, [sv] { return fromUtf8(sv); }); }
    // A record's repeating text, shared.
    CompactText pooledText(std::string_view sv)
    {
        return m_texts.pooled(sv, [this, sv] { return CompactText::fromUtf8(sv, m_arena); });
    }

    // The text `make()` gives for a value that is not a text (a number, a
    // boolean), shared like the texts above. `kind` tells the kinds of value
    // apart (1 to 15) and `bits` is the value's own 64 bits; equal kind and
    // bits must always make the same text.
    template <typename Make>
    QString pooledValue(unsigned kind, quint64 bits, Make make)
    {
        return m_strings.pooledValue(kind, bits, make);
    }
    template <typename Make>
    CompactText pooledTextValue(unsigned kind, quint64 bits, Make make)
    {
        return m_texts.pooledValue(kind, bits, make);
    }

    // A logo's or poster's address, its folder looked up once per change.
    PictureAddress picture(std::string_view sv) { return m_pictures.make(sv, &m_arena); }

    static QString fromUtf8(std::string_view sv) { return QString::fromUtf8(sv.data(), qsizetype(sv.size())); }

private:
    // First: the pools below hold texts in it.
    TextArena m_arena;

    // Open addressing over the texts' bytes, at most 16, kept as two words
    // (or a value's bits and its kind). Empty texts are never pooled (they
    // take no memory).
    template <typename Text>
    class Pool
    {
    public:
        template <typename Make>
        Text pooled(std::string_view sv, Make make)
        {
            if (sv.empty())
                return Text();
            if (sv.size() > kLongest)
                return make();
            quint64 w[2] = {0, 0};
            std::memcpy(w, sv.data(), sv.size());
            return find(w[0], w[1], sv.size(), make);
        }
        template <typename Make>
        Text pooledValue(unsigned kind, quint64 bits, Make make)
        {
            // A size no text in the pool has, so values never meet texts.
            return find(bits, 0, kLongest + kind, make);
        }

    private:
        template <typename Make>
        Text find(quint64 a, quint64 b, size_t size, Make make)
        {
            const quint64 h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ size) * 0xBF58476D1CE4E5B9ull;
            for (size_t i = size_t(h >> 32) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
                Slot &slot = m_pool[i];
                if (!slot.used) {
                    if (m_pooled == kMaxPooled)
                        return make();
                    ++m_pooled;
                    slot = Slot{a, b, size, true, make()};
                    return slot.text;
                }
                if (slot.a == a && slot.b == b && slot.size == size)
                    return slot.text;
            }
        }

        struct Slot
        {
            quint64 a = 0;
            quint64 b = 0;
            size_t size = 0;
            bool used = false;
            Text text;
        };
        static constexpr size_t kLongest = 16;
        static constexpr size_t kSlots = 1024;
        static constexpr size_t kMaxPooled = kSlots / 2;
        std::vector<Slot> m_pool = std::vector<Slot>(kSlots);
        size_t m_pooled = 0;
    };

    Pool<QString> m_strings;
    Pool<CompactText> m_texts;
    PictureAddress::Reader m_pictures;
};
