#pragma once

#include "audiotap.h"
#include "platformengine.h"
#include "vlcengine.h"

#include <QString>
#include <QStringList>
#include <memory>

// The playback engines themselves (GStreamer's playbin, libVLC) live in a
// library of their own, liblumora_engines.so, that the program opens when it
// first needs them: neither they nor the dozens of libraries they load are
// mapped and relocated before main(), and the opening runs on a worker
// thread during the intro (EngineFactory::prepareSystem()).
//
// The library is opened only from the program's own folder or from where
// this build made it, never from a search path, an environment variable or
// the working folder. It uses the engine interfaces (PlatformEngine,
// VlcEngine) of the program that opens it: programs export them
// (engineapi.dynlist, added to everything that links lumora_playback).
class EngineModule
{
public:
    // Raised with every change to this class or to the engine interfaces: a
    // library from another build then refuses to be used.
    static constexpr int InterfaceVersion = 2;

    virtual ~EngineModule() = default;

    // The engines' one-time set-up: GStreamer's first start (it scans its
    // plugins in a new profile) and libVLC's plugin cache. Blocks; any thread.
    virtual void prepare() = 0;

    // `audioTap`: where the sound goes instead of the sound card (tests,
    // benchmarks); null: the sound card.
    virtual std::unique_ptr<PlatformEngine> platform(AudioTap audioTap = {}) = 0;
    // `args`: the player options (subtitle look).
    virtual std::unique_ptr<VlcEngine> vlc(const QStringList &args, AudioTap audioTap = {},
                                           VlcChroma chroma = VlcChroma::Auto) = 0;
    // The options every libVLC player gets besides the subtitle look.
    virtual QStringList vlcBaseArgs() const = 0;
    // Waits up to `timeoutMs` for the libVLC players that went to be stopped
    // and released; true when none is left.
    virtual bool waitForVlcReleases(int timeoutMs) = 0;

    // The process's engines, opened on the first call (thread-safe; the
    // callers wait for one another). Null when the library cannot be opened;
    // `loadError()` then says why.
    static EngineModule *instance();
    static QString loadError();

    // Opens the first of `candidates` (absolute file names) that exists.
    // Null, and `error` set, when none does or it is no engine library of
    // this build. The library stays loaded for the rest of the process.
    static EngineModule *open(const QStringList &candidates, QString *error);
    // Where instance() looks: beside the program's executable, then where
    // this build put the library.
    static QStringList candidates();
};

// What liblumora_engines.so exports: returns its engines, or null when the
// caller's `interfaceVersion` is not the library's.
using EngineModuleEntry = EngineModule *(*)(int interfaceVersion);
#define LUMORA_ENGINE_MODULE_ENTRY "lumoraEngineModule"
#define LUMORA_ENGINE_MODULE_FILE "liblumora_engines.so"
