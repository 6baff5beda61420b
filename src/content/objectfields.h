#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <bit>
#include <simdjson.h>
#include <string_view>

// The keys a reader wants from each object of a long list, grouped by length,
// so that a key of the object is compared only with wanted keys of its own
// length (a catalog entry has a dozen keys, most of them unwanted).
template <size_t N>
struct KeySet
{
    static_assert(N > 0 && N <= 32);
    static constexpr size_t kLongest = 31; // longer keys share the last group

    std::array<std::string_view, N> keys;
    std::array<quint32, kLongest + 1> byLength{}; // bit i: keys[i] has that length

    constexpr KeySet(const std::array<std::string_view, N> &k) : keys(k)
    {
        for (size_t i = 0; i < N; ++i) {
            if (keys[i].empty())
                throw "a wanted key is never empty"; // stops the compilation of a constant set
            byLength[std::min(keys[i].size(), kLongest)] |= quint32(1) << i;
        }
    }
};

// The first value of each wanted key in one pass over an object (a lookup
// per key would walk the object each time). Unknown keys are passed over, a
// repeated key keeps its first value, and the pass ends once every key is in.
template <size_t N>
void pickFields(const simdjson::dom::object &o, const KeySet<N> &set, std::array<simdjson::dom::element, N> &value,
                std::array<bool, N> &found)
{
    quint32 open = N == 32 ? ~quint32(0) : (quint32(1) << N) - 1; // keys not yet found
    for (auto field : o) {
        const std::string_view key = field.key;
        for (quint32 candidates = set.byLength[std::min(key.size(), KeySet<N>::kLongest)] & open; candidates;
             candidates &= candidates - 1) {
            const int i = std::countr_zero(candidates);
            const std::string_view wanted = set.keys[size_t(i)];
            // Keys of one length mostly differ at an end ("stream_icon",
            // "stream_type", "category_id"): look there before comparing all.
            if (key.back() == wanted.back() && key.front() == wanted.front() && key == wanted) {
                value[size_t(i)] = field.value;
                found[size_t(i)] = true;
                open &= ~(quint32(1) << i);
                break;
            }
        }
        if (!open)
            return;
    }
}
