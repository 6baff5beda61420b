#pragma once

// Keeps GStreamer from reading anything but http and https for this process.
//
// A stream's playlists name the addresses of their segments, variants and
// renditions, and GStreamer's demuxers make a source for whatever scheme they
// name: file: would have them read a local file and play it. From the first
// call on, every other scheme any installed source element reads (file:, fd:,
// data:, resource:, udp:, rtsp: ...) is claimed first by a source that reads
// nothing: it fails as soon as it is started, so the download fails as a lost
// one does. Needs GStreamer initialised; idempotent, thread-safe.
void readWebSourcesOnly();

// The element that stands in for the refused sources (tests).
inline constexpr const char *kRefusedSourceName = "lumorarefusedsrc";
