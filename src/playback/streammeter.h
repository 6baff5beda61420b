#pragma once

#include "containerheads.h"

#include <QByteArray>
#include <QMutex>
#include <optional>

typedef struct _GstElement GstElement;

// Watches the demuxers of a GStreamer item from the inside: the bytes they
// are fed (what the network delivered), how far ahead of the player they have
// read, and what the first bytes of the file or playlist say about subtitle
// tracks that the demuxers themselves do not report (a Matroska track's
// forced flag, an HLS master playlist's subtitle renditions).
class StreamMeter
{
public:
    StreamMeter() = default;
    StreamMeter(const StreamMeter &) = delete;
    StreamMeter &operator=(const StreamMeter &) = delete;

    // Forgets the item; what the probes of its elements still see is ignored.
    void reset();
    // The read-ahead range restarts (after a seek).
    void restartAhead();
    // Called for every element added to the pipeline (on GStreamer's threads).
    void watch(GstElement *element);

    struct Figures
    {
        qint64 bytes = 0;
        double secsReceiving = 0;   // since the first byte of the item
        bool hasAhead = false;      // stream times read by the demuxers so far
        double aheadStart = 0;
        double aheadEnd = 0;
        double listedBandwidth = 0; // bits/s of the only variant an HLS master lists; 0 if none
    };
    Figures figures() const;

    // The subtitle tracks a Matroska file lists, in order; nothing until read.
    std::optional<QList<ContainerTextTrack>> fileTextTracks() const;
    // The subtitle renditions the HLS master playlist lists.
    int listedSubtitleRenditions() const;

    // Probe callbacks (GStreamer's threads).
    struct Probe;
    void onFed(Probe *probe, void *buffer);
    void onDemuxed(Probe *probe, void *pad, void *buffer);
    void watchOutput(Probe *probe, void *pad);

private:
    mutable QMutex m_lock;
    quint64 m_generation = 0;
    qint64 m_bytes = 0;
    qint64 m_firstByteUs = 0;
    bool m_hasAhead = false;
    double m_aheadStart = 0;
    double m_aheadEnd = 0;
    QByteArray m_head;          // the start of a Matroska file
    bool m_headDone = false;
    std::optional<QList<ContainerTextTrack>> m_textTracks;
    QByteArray m_playlist;      // the HLS master playlist
    int m_renditions = 0;
    double m_bandwidth = 0;
};
