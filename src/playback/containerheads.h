#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// What the first bytes of a media file or playlist say about its tracks,
// where the desktop player does not tell it.

// A subtitle track as a Matroska file lists it.
struct ContainerTextTrack
{
    QString language;   // empty when the file gives none
    QString name;       // empty when the file gives none
    bool forced = false;
    bool operator==(const ContainerTextTrack &) const = default;
};

// The subtitle tracks of a Matroska (or WebM) file, in the file's order, from
// the bytes at its start. Nothing while the track list is not complete in
// `head` (more bytes are needed); an empty list when `head` is no Matroska
// file or its clusters start before any track list.
std::optional<QList<ContainerTextTrack>> matroskaTextTracks(const QByteArray &head);

// The subtitle renditions (EXT-X-MEDIA with TYPE=SUBTITLES) an HLS master
// playlist lists; 0 for a media playlist or anything else.
int hlsSubtitleRenditions(const QByteArray &playlist);

// The BANDWIDTH (bits/s) of the variant when an HLS master playlist lists
// exactly one; 0 otherwise.
double hlsOnlyVariantBandwidth(const QByteArray &playlist);
