#pragma once

#include "pictureaddress.h"

#include <QString>
#include <QStringDecoder>
#include <QPair>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// What reading a long list keeps from record to record, so that a catalog of
// 100,000 records takes little more memory than its file:
// - texts that repeat across the list (category ids, ratings, extensions,
//   years) are made once and shared by the records;
// - a record's other texts (name, image address, plot…) share one block of
//   memory instead of one allocation each. They are ordinary implicitly
//   shared strings of that block: each holds a reference, a change to one
//   detaches it, and the block goes when the last of them goes.
class TextPack
{
public:
    QString pooled(std::string_view sv)
    {
        if (sv.empty())
            return QString();
        if (sv.size() > kLongest)
            return fromUtf8(sv);
        quint64 w[2] = {0, 0};
        std::memcpy(w, sv.data(), sv.size());
        return pooled(w[0], w[1], sv.size(), [sv] { return fromUtf8(sv); });
    }

    // The text `make()` gives for a value that is not a text (a number, a
    // boolean), shared like the texts above. `kind` tells the kinds of value
    // apart (1 to 15) and `bits` is the value's own 64 bits; equal kind and
    // bits must always make the same text.
    template <typename Make>
    QString pooledValue(unsigned kind, quint64 bits, Make make)
    {
        // A size no text in the pool has, so values never meet texts.
        return pooled(bits, 0, kLongest + kind, make);
    }

    // Makes the texts in one block. Empty texts take no memory at all.
    template <size_t N>
    void pack(const std::array<std::string_view, N> &views, const std::array<QString *, N> &outs)
    {
        qsizetype total = 0;
        size_t nonEmpty = 0;
        for (std::string_view sv : views) {
            if (!sv.empty()) {
                total += qsizetype(sv.size()) + 1; // a UTF-8 byte gives at most one UTF-16 unit
                ++nonEmpty;
            }
        }
        auto block = nonEmpty > 1 ? QTypedArrayData<char16_t>::allocate(total)
                                  : QPair<QTypedArrayData<char16_t> *, char16_t *>(nullptr, nullptr);
        if (!block.first) {
            for (size_t i = 0; i < N; ++i)
                *outs[i] = fromUtf8(views[i]);
            return;
        }
        char16_t *p = block.second;
        bool first = true;
        for (size_t i = 0; i < N; ++i) {
            if (views[i].empty()) {
                *outs[i] = QString();
                continue;
            }
            char16_t *end = decode(p, views[i]);
            *end = 0; // a QString's text ends in a null, as Qt's own code expects
            if (!first)
                block.first->ref();
            first = false;
            *outs[i] = QString(QString::DataPointer(block.first, p, end - p));
            p = end + 1;
        }
    }

    static QString fromUtf8(std::string_view sv) { return QString::fromUtf8(sv.data(), qsizetype(sv.size())); }

    // A logo's or poster's address, its folder looked up once per change.
    PictureAddress picture(std::string_view sv) { return m_pictures.make(sv); }

private:
    template <typename Make>
    QString pooled(quint64 a, quint64 b, size_t size, Make make)
    {
        const quint64 h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ size) * 0xBF58476D1CE4E5B9ull;
        for (size_t i = size_t(h >> 32) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
            Slot &slot = m_pool[i];
            if (slot.text.isNull()) {
                if (m_pooled == kMaxPooled)
                    return make();
                QString text = make();
                if (text.isNull())
                    return text; // a null text would mark the slot free
                ++m_pooled;
                slot = Slot{a, b, size, std::move(text)};
                return slot.text;
            }
            if (slot.a == a && slot.b == b && slot.size == size)
                return slot.text;
        }
    }

    char16_t *decode(char16_t *out, std::string_view sv)
    {
        const auto *in = reinterpret_cast<const unsigned char *>(sv.data());
        const auto *end = in + sv.size();
#ifdef __SSE2__
        // Addresses and names are mostly ASCII: widen sixteen bytes at a time.
        const __m128i zero = _mm_setzero_si128();
        while (end - in >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
            if (_mm_movemask_epi8(chunk) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(chunk, zero));
            in += 16;
            out += 16;
        }
#endif
        for (; in < end && *in < 0x80; ++in)
            *out++ = char16_t(*in);
        if (in == end)
            return out;
        const QByteArrayView rest(reinterpret_cast<const char *>(in), end - in);
        return reinterpret_cast<char16_t *>(m_utf8.appendToBuffer(reinterpret_cast<QChar *>(out), rest));
    }

    // Open addressing over the texts' bytes, at most 16, kept as two words
    // (or a value's bits and its kind). Empty texts are never pooled (they
    // take no memory), so a null text marks a free slot.
    struct Slot
    {
        quint64 a = 0;
        quint64 b = 0;
        size_t size = 0;
        QString text;
    };
    static constexpr size_t kLongest = 16;
    static constexpr size_t kSlots = 1024;
    static constexpr size_t kMaxPooled = kSlots / 2;
    std::vector<Slot> m_pool = std::vector<Slot>(kSlots);
    size_t m_pooled = 0;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    PictureAddress::Reader m_pictures;
};
