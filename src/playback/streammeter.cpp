/*
 * Measures a playing item through pad probes on its demuxers. watch() probes the sink pad, which
 * leads to onFed(), and for demuxers that are not adaptive it also has new source pads probed,
 * which leads to onDemuxed(). These callbacks update the figures under m_lock, and the readers
 * copy them out under the same lock. Each probe carries the generation that was current when its
 * demuxer was watched; reset() raises the counter, so a late callback of an earlier item fails the
 * comparison and changes no figure.
 */
#include "streammeter.h"

#include <QMutexLocker>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

namespace {

constexpr qsizetype kMaxHead = 1 << 20;      // a Matroska track list sits well within the first MB
constexpr qsizetype kMaxPlaylist = 256 << 10;

enum Role { Bytes = 0, MatroskaHead = 1, Playlist = 2 };

} // namespace

// What a probe belongs to: the item it was set for, and what it reads.
struct StreamMeter::Probe
{
    // Not owned, and followed by the callbacks without a check: the meter must outlive the probes.
    StreamMeter *meter;
    quint64 generation;
    int role;
    int media = -1; // output pads: 1 audio or video, 0 anything else, -1 not known yet
};

namespace {

// Each pad probe and signal connection needs a Probe of its own, since the destroy notice of each
// deletes the one it was given.
StreamMeter::Probe *newProbe(StreamMeter *meter, quint64 generation, int role)
{
    return new StreamMeter::Probe{meter, generation, role};
}

void freeProbe(gpointer p)
{
    delete static_cast<StreamMeter::Probe *>(p);
}

GstPadProbeReturn onSinkData(GstPad *, GstPadProbeInfo *info, gpointer p)
{
    auto *probe = static_cast<StreamMeter::Probe *>(p);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        probe->meter->onFed(probe, GST_PAD_PROBE_INFO_BUFFER(info));
    } else if (GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
        for (guint i = 0; i < gst_buffer_list_length(list); ++i)
            probe->meter->onFed(probe, gst_buffer_list_get(list, i));
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onSrcData(GstPad *pad, GstPadProbeInfo *info, gpointer p)
{
    auto *probe = static_cast<StreamMeter::Probe *>(p);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)
        probe->meter->onDemuxed(probe, pad, GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

void onPadAdded(GstElement *, GstPad *pad, gpointer p)
{
    auto *probe = static_cast<StreamMeter::Probe *>(p);
    probe->meter->watchOutput(probe, pad);
}

} // namespace

void StreamMeter::reset()
{
    QMutexLocker lock(&m_lock);
    ++m_generation;
    m_bytes = 0;
    m_firstByteUs = 0;
    m_hasAhead = false;
    m_aheadStart = m_aheadEnd = 0;
    m_head.clear();
    m_headDone = false;
    m_textTracks.reset();
    m_playlist.clear();
    m_renditions = 0;
    m_bandwidth = 0;
}

void StreamMeter::restartAhead()
{
    QMutexLocker lock(&m_lock);
    // Dropping the flag is enough: the next timed buffer overwrites both ends. The generation
    // stays, so the same probes go on and the byte count is kept.
    m_hasAhead = false;
}

void StreamMeter::watch(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory)
        return;
    const QByteArray klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (!klass.contains("Demux"))
        return;
    const QByteArray name = GST_OBJECT_NAME(factory);
    const bool adaptive = klass.contains("Adaptive");
    quint64 generation;
    {
        QMutexLocker lock(&m_lock);
        generation = m_generation;
    }
    // Decides what onFed() keeps besides the byte count: the file's head, the playlist text, or
    // nothing for other demuxers.
    const int role = name == "matroskademux" ? MatroskaHead : adaptive ? Playlist : Bytes;
    if (GstPad *sink = gst_element_get_static_pad(element, "sink")) {
        // Push and pull are both asked for, because a demuxer may be handed its data or fetch it
        // from upstream itself.
        gst_pad_add_probe(sink,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST
                                          | GST_PAD_PROBE_TYPE_PUSH | GST_PAD_PROBE_TYPE_PULL),
                          onSinkData, newProbe(this, generation, role), freeProbe);
        // Gives back only the reference taken by the lookup; the probe stays on the pad.
        gst_object_unref(sink);
    }
    // The elementary streams of a file demuxer tell how far it has read; an
    // adaptive demuxer only hands on the fragments.
    if (!adaptive)
        g_signal_connect_data(element, "pad-added", G_CALLBACK(onPadAdded), newProbe(this, generation, Bytes),
                              GClosureNotify(+[](gpointer p, GClosure *) { freeProbe(p); }), GConnectFlags(0));
}

void StreamMeter::watchOutput(Probe *probe, void *p)
{
    auto *pad = static_cast<GstPad *>(p);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    // Takes the generation of the demuxer's probe, not the current one, so a pad that appears
    // after a reset still counts as the old item's.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onSrcData, newProbe(this, probe->generation, Bytes),
                      freeProbe);
}

void StreamMeter::onFed(Probe *probe, void *b)
{
    auto *buffer = static_cast<GstBuffer *>(b);
    const gsize size = gst_buffer_get_size(buffer);
    QMutexLocker lock(&m_lock);
    if (probe->generation != m_generation)
        return;
    // Zero means that no byte has come yet; reset() puts it back.
    if (m_firstByteUs == 0)
        m_firstByteUs = g_get_monotonic_time();
    m_bytes += qint64(size);

    QByteArray *text = nullptr;
    if (probe->role == MatroskaHead && !m_headDone && m_head.size() < kMaxHead)
        text = &m_head;
    else if (probe->role == Playlist && m_playlist.size() < kMaxPlaylist)
        text = &m_playlist;
    if (!text)
        return;
    // Only bytes that continue what has been kept (a demuxer may read back).
    const guint64 offset = GST_BUFFER_OFFSET(buffer);
    // With 1000 bytes kept, a buffer of 500 at offset 800 has 200 skipped and 300 appended. One at
    // offset 1200 would leave a gap and one at 500 ends where the kept text does, so both are
    // ignored. A buffer without an offset is taken as the continuation.
    qsizetype skip = 0;
    if (offset != GST_BUFFER_OFFSET_NONE) {
        if (offset > guint64(text->size()) || offset + size <= guint64(text->size()))
            return;
        skip = qsizetype(guint64(text->size()) - offset);
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    // At least 1, as the choice of `text` above required it to be below its limit; the last piece
    // is cut to fit.
    const qsizetype room = (text == &m_head ? kMaxHead : kMaxPlaylist) - text->size();
    text->append(reinterpret_cast<const char *>(map.data) + skip, qMin(qsizetype(map.size) - skip, room));
    gst_buffer_unmap(buffer, &map);
    if (text == &m_head) {
        // The whole head is parsed again with each new piece until it gives an answer or reaches
        // its limit. m_headDone must be set along with the clearing, or the emptied buffer would
        // start to fill again.
        m_textTracks = matroskaTextTracks(m_head);
        if (m_textTracks || m_head.size() >= kMaxHead) {
            m_headDone = true;
            m_head.clear();
        }
    } else {
        // Worked out anew as the text grows, so both values can change until the playlist is
        // complete or the limit is reached.
        m_renditions = hlsSubtitleRenditions(m_playlist);
        m_bandwidth = hlsOnlyVariantBandwidth(m_playlist);
    }
}

void StreamMeter::onDemuxed(Probe *probe, void *p, void *b)
{
    auto *pad = static_cast<GstPad *>(p);
    auto *buffer = static_cast<GstBuffer *>(b);
    if (probe->media < 0) {
        // Pictures and sound only: subtitles come in sparse cues, far ahead or late.
        GstCaps *caps = gst_pad_get_current_caps(pad);
        // The kind stays unknown, and the pad's next buffer tries again. Once known, it is not
        // asked for again.
        if (!caps)
            return;
        const QByteArray type = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        gst_caps_unref(caps);
        probe->media = (type.startsWith("video/") || type.startsWith("audio/")) ? 1 : 0;
    }
    if (probe->media == 0 || !GST_BUFFER_PTS_IS_VALID(buffer))
        return;
    // Buffer times mean nothing without the pad's segment. At normal rate, with a segment that
    // starts at 10 s and stands for stream time 60 s, a buffer at 12 s lies at 62 s.
    GstEvent *event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!event)
        return;
    const GstSegment *segment = nullptr;
    gst_event_parse_segment(event, &segment);
    guint64 start = GST_CLOCK_TIME_NONE, end = GST_CLOCK_TIME_NONE;
    if (segment && segment->format == GST_FORMAT_TIME) {
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        // Without a duration the buffer counts as a point, and start and end are equal.
        const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
        start = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
        end = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts + duration);
    }
    // `segment` points into the event, so the event is released only after the last conversion.
    gst_event_unref(event);
    if (!GST_CLOCK_TIME_IS_VALID(start) || !GST_CLOCK_TIME_IS_VALID(end))
        return;
    const double s = double(start) / GST_SECOND;
    const double e = double(end) / GST_SECOND;
    QMutexLocker lock(&m_lock);
    if (probe->generation != m_generation)
        return;
    // One range covers all the pads: sound read over 10 to 12 s and pictures over 11 to 14 s give
    // 10 to 14 s.
    if (!m_hasAhead) {
        m_hasAhead = true;
        m_aheadStart = s;
        m_aheadEnd = e;
    } else {
        m_aheadStart = qMin(m_aheadStart, s);
        m_aheadEnd = qMax(m_aheadEnd, e);
    }
}

StreamMeter::Figures StreamMeter::figures() const
{
    QMutexLocker lock(&m_lock);
    Figures f;
    f.bytes = m_bytes;
    // Before the first byte the time stays 0. The clock counts microseconds, so 2,500,000 become
    // 2.5 s.
    if (m_firstByteUs)
        f.secsReceiving = double(g_get_monotonic_time() - m_firstByteUs) / 1e6;
    f.hasAhead = m_hasAhead;
    f.aheadStart = m_aheadStart;
    f.aheadEnd = m_aheadEnd;
    f.listedBandwidth = m_bandwidth;
    return f;
}

// Also stays empty when the head reached its limit without an answer, or when no Matroska demuxer
// was fed.
std::optional<QList<ContainerTextTrack>> StreamMeter::fileTextTracks() const
{
    QMutexLocker lock(&m_lock);
    return m_textTracks;
}

int StreamMeter::listedSubtitleRenditions() const
{
    QMutexLocker lock(&m_lock);
    return m_renditions;
}
