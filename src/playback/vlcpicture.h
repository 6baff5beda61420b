#pragma once

#include <QVideoFrameFormat>
#include <QtGlobal>
#include <optional>

// How one of libVLC's pictures lies in the memory it is decoded into: I420
// (three planes) or RV32 (one), rows padded as libVLC wants them.
struct VlcPictureLayout
{
    int planes = 0;
    unsigned pitches[3] = {0, 0, 0};
    unsigned lines[3] = {0, 0, 0};
    QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_Invalid;

    quint64 bytes() const
    {
        quint64 total = 0;
        for (int p = 0; p < planes; ++p)
            total += quint64(pitches[p]) * lines[p];
        return total;
    }
};

// The largest picture taken: a side of up to 8192 and no more pixels than
// 8192 x 4352 (8K). A stream may claim anything; past this it is refused
// rather than given a buffer of gigabytes.
constexpr unsigned kMaxPictureSide = 8192;
constexpr quint64 kMaxPicturePixels = quint64(8192) * 4352;

// The layout of a `width` x `height` picture, or nothing for a size out of
// bounds (none at all, or too large).
inline std::optional<VlcPictureLayout> vlcPictureLayout(bool i420, unsigned width, unsigned height)
{
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide
        || quint64(width) * height > kMaxPicturePixels)
        return std::nullopt;
    const auto alignUp = [](unsigned v, unsigned a) { return (v + a - 1) / a * a; };
    VlcPictureLayout l;
    if (i420) {
        l.planes = 3;
        l.pitches[0] = alignUp(width, 32);
        l.lines[0] = alignUp(height, 2);
        l.pitches[1] = l.pitches[2] = alignUp((width + 1) / 2, 32);
        l.lines[1] = l.lines[2] = l.lines[0] / 2;
        l.format = QVideoFrameFormat::Format_YUV420P;
    } else {
        l.planes = 1;
        l.pitches[0] = width * 4;
        l.lines[0] = height;
        l.format = QVideoFrameFormat::Format_BGRX8888;
    }
    return l;
}
