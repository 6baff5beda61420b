#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a QByteArray; the first byte, where a target reads
// several formats, chooses the reader and the rest is the input.
struct FuzzInput
{
    FuzzInput(const uint8_t *data, size_t size)
        : selector(size ? data[0] : 0)
        , rest(reinterpret_cast<const char *>(data) + (size ? 1 : 0), qsizetype(size ? size - 1 : 0))
        , whole(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }
    uint8_t selector;
    QByteArray rest;
    QByteArray whole;
};
