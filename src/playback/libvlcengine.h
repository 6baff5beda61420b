#pragma once

#include "audiotap.h"
#include "framerelay.h"
#include "vlcengine.h"

#include <QByteArray>
#include <QStringList>
#include <QVideoFrameFormat>
#include <atomic>
#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;
class VLCBridge;

// One libVLC 3 media player with an instance of its own (player options take
// effect only at creation). Video comes through libVLC's memory callbacks and
// goes to the surface's QVideoSink, cut to the picture's visible size (libVLC
// pads it: 640x368 for 640x360). libVLC's log is silenced: it would print
// stream addresses, which carry the account's credentials.
class LibVlcEngine : public VlcEngine
{
    Q_OBJECT
public:
    // What the video callbacks ask libVLC for: I420 for 4:2:0 sources and
    // RV32 (BGRX) for the rest, or one of them always.
    enum class Chroma { Auto, RV32, I420 };

    // `args`: the player options (subtitle look); the engine adds what a
    // headless, windowless player needs. `audioTap`: where the sound goes
    // instead of the sound card (tests, benchmarks).
    explicit LibVlcEngine(const QStringList &args, QObject *parent = nullptr, AudioTap audioTap = {},
                          Chroma chroma = Chroma::Auto);
    ~LibVlcEngine() override;

    // The options every player gets besides the subtitle look.
    static QStringList baseArgs();
    // A libVLC instance made with `args` and the base options (null if libVLC fails).
    static libvlc_instance_t *newInstance(const QStringList &args);

    bool isUsable() const { return m_player != nullptr; }

    LoadToken open(const QUrl &url, const VlcMediaOptions &options) override;
    void play() override;
    void pause() override;
    void stop() override;
    State state() const override;
    bool isPlaying() const override;
    qint64 timeMs() const override;
    qint64 lengthMs() const override;
    void setTimeMs(qint64 ms) override;

    bool hasAudioOutput() const override;
    void setVolume(int percent) override;

    QList<VlcTrack> audioTracks() const override;
    int audioTrack() const override;
    void setAudioTrack(int id) override;
    QList<VlcTrack> subtitleTracks() const override;
    int subtitleTrack() const override;
    void setSubtitleTrack(int id) override;

    void setAspectRatio(const std::optional<QString> &ratio) override;
    void setCropGeometry(const std::optional<QString> &geometry) override;
    bool setTextStyle(int relFontSize, int rgb) override;
    void setVideoSink(QVideoSink *sink) override;

    // Frames handed to the video sink so far (benchmarks).
    quint64 framesDelivered() const { return m_frames.delivered(); }

    // libVLC is opening an address that is not http or https (a redirect to
    // file:, say): the load fails and shows nothing. Any thread.
    void refuseAddress();

    // libVLC's video callbacks, on its video output thread.
    unsigned setupVideo(char *chroma, unsigned *width, unsigned *height, unsigned *pitches, unsigned *lines);
    void *lockVideo(void **planes);
    void displayVideo();

private:
    friend class VLCBridge;
    void onEvent(int type, LoadToken token);
    void readVisibleSize();
    void restoreChoices();

    libvlc_instance_t *m_instance = nullptr;
    libvlc_media_player_t *m_player = nullptr;
    std::unique_ptr<VLCBridge> m_bridge;
    FrameRelay m_frames;
    AudioTap m_audioTap;
    Chroma m_chroma;
    std::atomic<LoadToken> m_token{0};
    std::atomic<bool> m_refused{false};   // the current load left http and https
    LoadToken m_nextToken = 0;
    // The tracks chosen by hand, by name: HLS gives its tracks new ids when
    // the audio changes, so a choice is found again by its name.
    QString m_audioChoice;
    QString m_subChoice;
    bool m_subsOff = false;

    // Video output thread only, apart from the visible size.
    QByteArray m_picture;
    unsigned m_pitches[3] = {0, 0, 0};
    unsigned m_lines[3] = {0, 0, 0};
    int m_planes = 0;
    int m_width = 0;
    int m_height = 0;
    QVideoFrameFormat::PixelFormat m_format = QVideoFrameFormat::Format_Invalid;
    std::atomic<bool> m_sizeAsked{false};
    std::atomic<int> m_visibleWidth{0};
    std::atomic<int> m_visibleHeight{0};
};
