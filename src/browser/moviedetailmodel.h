#pragma once

#include "contentrecords.h"
#include "detailservices.h"
#include "playitem.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>


// The movie detail page of one catalog record: fetches the movie's details
// from the server once, applies the answer only to this page and never after
// it is gone, and builds what the page shows and plays: the rating, the facts
// line, the resume position, the favourite and the play item.
class MovieDetailModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString poster READ poster CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    // Null until the details have arrived (or there is no session).
    Q_PROPERTY(bool loaded READ loaded NOTIFY infoChanged)
    Q_PROPERTY(QString backdrop READ backdrop NOTIFY infoChanged)
    // The rating to show (the server's, else the catalog's); empty or "0": none.
    Q_PROPERTY(QString rating READ rating NOTIFY infoChanged)
    Q_PROPERTY(QString facts READ facts NOTIFY infoChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY infoChanged)
    // Library state, live.
    Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY libraryChanged)
    Q_PROPERTY(double position READ position NOTIFY libraryChanged)
    Q_PROPERTY(QString leftAt READ leftAt NOTIFY libraryChanged)
    Q_PROPERTY(bool fav READ fav NOTIFY libraryChanged)
public:
    using Services = DetailServices;

    MovieDetailModel(VodItem item, const Services &services, QObject *parent = nullptr);

    const VodItem &item() const { return m_item; }
    QString name() const { return m_item.name.toString(); }
    QString poster() const { return m_item.icon.toString(); }
    QString key() const;
    bool loaded() const { return m_info.has_value(); }
    const std::optional<VodDetail> &info() const { return m_info; }
    QString backdrop() const;
    QString rating() const;
    QString facts() const;
    QString plot() const { return m_info ? m_info->plot : QString(); }
    bool hasPosition() const;
    double position() const;
    QString leftAt() const;
    bool fav() const;

    // Fetches the details; only the first call asks the server.
    Q_INVOKABLE void load();
    // Applies an answer (the fetch's, or a test's).
    void applyInfo(const VodDetail &info);
    Q_INVOKABLE void toggleFav();

    // The movie's play item from `at` seconds, or none (no session, no address).
    std::optional<PlayItem> start(double at) const;
    // The same for QML: a PlayItem, or null.
    Q_INVOKABLE QVariant startItem(double at) const;

signals:
    void infoChanged();
    void libraryChanged();

private:
    QString t(const QString &key) const;

    VodItem m_item;
    Services m_s;
    std::optional<VodDetail> m_info;
    bool m_loadStarted = false;
};
