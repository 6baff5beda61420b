#pragma once

#include "compacttext.h"
#include "panelrecords.h"
#include "pictureaddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace simdjson::dom {
class element;
}

// The records the IPTV client makes from a server's answers. Plain values;
// the catalog records keep their texts compact (UTF-8, shared where they
// repeat), as a catalog holds a hundred thousand of them;
// the four catalog records also have a JSON form, kept in the per-account
// catalog file: one object whose keys are the field names, written in
// declaration order. Reading that form is strict: a missing key or a value
// of another JSON type gives nothing (and the caller drops the whole file),
// except SeriesItem's `added`, which may be missing or null. Unknown keys
// are ignored.

// What an account signs in with. Never written to disk here and never
// printed: the password travels in every request and stream address.
struct Credentials
{
    QString username;
    QString password;

    bool operator==(const Credentials &) const = default;
};

struct Category
{
    QString id;
    QString name;

    bool operator==(const Category &) const = default;
    void writeJson(QByteArray &out) const;
    static std::optional<Category> fromJson(simdjson::dom::element v);
    // A JSON array of the form above; one bad element spoils the list.
    static std::optional<QList<Category>> listFromJson(simdjson::dom::element v);
    static void writeList(QByteArray &out, const QList<Category> &list);
};

struct LiveChannel
{
    qint64 id = 0;
    qint64 num = 0;
    CompactText name;
    PictureAddress icon;
    CompactText categoryId;
    CompactText epgId;
    bool hasArchive = false;

    bool operator==(const LiveChannel &) const = default;
    void writeJson(QByteArray &out) const;
    static std::optional<LiveChannel> fromJson(simdjson::dom::element v);
    // A JSON array of the form above; one bad element spoils the list.
    static std::optional<QList<LiveChannel>> listFromJson(simdjson::dom::element v);
    static void writeList(QByteArray &out, const QList<LiveChannel> &list);
};

struct VodItem
{
    qint64 id = 0;
    CompactText name;
    PictureAddress icon;
    CompactText categoryId;
    CompactText rating;
    CompactText ext; // never empty when made by the reader ("mp4" by default)
    qint64 added = 0;

    bool operator==(const VodItem &) const = default;
    void writeJson(QByteArray &out) const;
    static std::optional<VodItem> fromJson(simdjson::dom::element v);
    // A JSON array of the form above; one bad element spoils the list.
    static std::optional<QList<VodItem>> listFromJson(simdjson::dom::element v);
    static void writeList(QByteArray &out, const QList<VodItem> &list);
};

struct SeriesItem
{
    qint64 id = 0;
    CompactText name;
    PictureAddress cover;
    CompactText categoryId;
    CompactText rating;
    CompactText plot;
    CompactText year; // at most four characters
    // Always filled by the reader; absent only in an entry of a catalog file
    // written without it.
    std::optional<qint64> added;

    bool operator==(const SeriesItem &) const = default;
    void writeJson(QByteArray &out) const;
    static std::optional<SeriesItem> fromJson(simdjson::dom::element v);
    // A JSON array of the form above; one bad element spoils the list.
    static std::optional<QList<SeriesItem>> listFromJson(simdjson::dom::element v);
    static void writeList(QByteArray &out, const QList<SeriesItem> &list);
};

// One programme of a channel's short EPG. Each reading makes a fresh id, so
// two readings of one programme never compare equal.
struct EpgEntry
{
    QUuid id;
    QString title;
    QDateTime start;
    QDateTime end;

    bool operator==(const EpgEntry &) const = default;
};

struct Episode
{
    qint64 id = 0;
    qint64 season = 0;
    qint64 number = 0;
    QString title;
    QString ext;
    QString duration;
    QString plot;

    bool operator==(const Episode &) const = default;
};

// A movie's details; the empty detail stands for "no details".
struct VodDetail
{
    QString plot;
    QString genre;
    QString duration;
    QString year;
    QString rating;
    QString image;
    QStringList audios;

    bool isEmpty() const
    {
        return plot.isEmpty() && genre.isEmpty() && duration.isEmpty() && year.isEmpty()
               && rating.isEmpty() && image.isEmpty() && audios.isEmpty();
    }
};

// A series' details. The keys of `episodes` are exactly `seasons`, ascending;
// each season's episodes ascend by number, ties in the server's order.
struct SeriesDetail
{
    QString plot;
    QString genre;
    QString year;
    QString rating;
    QString cover;
    QList<qint64> seasons;
    QMap<qint64, QList<Episode>> episodes;

    bool isEmpty() const
    {
        return plot.isEmpty() && genre.isEmpty() && year.isEmpty() && rating.isEmpty()
               && cover.isEmpty() && seasons.isEmpty() && episodes.isEmpty();
    }
};

// A successful sign-in on one server.
struct AccountInfo
{
    ServerInfo server;
    std::optional<QDateTime> expDate;
    QString status; // as the server wrote it
    qint64 maxConnections = 0;
};

// Moved in memory as they are: a list of 100,000 grows and shrinks by one
// reallocation instead of moving each record.
Q_DECLARE_TYPEINFO(Category, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(LiveChannel, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(VodItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(SeriesItem, Q_RELOCATABLE_TYPE);

size_t qHash(const Credentials &c, size_t seed = 0) noexcept;
size_t qHash(const Category &c, size_t seed = 0) noexcept;
size_t qHash(const LiveChannel &c, size_t seed = 0) noexcept;
size_t qHash(const VodItem &c, size_t seed = 0) noexcept;
size_t qHash(const SeriesItem &c, size_t seed = 0) noexcept;
size_t qHash(const EpgEntry &c, size_t seed = 0) noexcept;
size_t qHash(const Episode &c, size_t seed = 0) noexcept;
