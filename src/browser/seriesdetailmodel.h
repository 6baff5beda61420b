#pragma once

#include "contentrecords.h"
#include "detailservices.h"
#include "playitem.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>

class Lang;
class Library;

// The episodes of one season of a series detail page. Roles: episodeId,
// line ("3. Title"), duration, hasProgress, progress (the library's fraction).
class EpisodeListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { EpisodeIdRole = Qt::UserRole + 1, LineRole, DurationRole, HasProgressRole, ProgressRole };

    explicit EpisodeListModel(Library *library, QObject *parent = nullptr);

    void setEpisodes(QList<Episode> episodes);
    const QList<Episode> &episodes() const { return m_episodes; }
    int count() const { return int(m_episodes.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QPointer<Library> m_library;
    QList<Episode> m_episodes;
};

// The series detail page of one catalog record: fetches the series' seasons
// and episodes once, applies them only to this page and never after it is
// gone, lists the chosen season, and plays an episode with the chain to the
// ones after it.
class SeriesDetailModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString cover READ cover CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY infoChanged)
    Q_PROPERTY(QString facts READ facts NOTIFY infoChanged)
    Q_PROPERTY(QString plot READ plot NOTIFY infoChanged)
    Q_PROPERTY(QVariantList seasons READ seasonsForQml NOTIFY infoChanged)
    Q_PROPERTY(int season READ season WRITE setSeason NOTIFY seasonChanged)
    Q_PROPERTY(QObject *episodes READ episodesObject CONSTANT)
    Q_PROPERTY(bool fav READ fav NOTIFY favChanged)
public:
    using Services = DetailServices;

    SeriesDetailModel(SeriesItem item, const Services &services, QObject *parent = nullptr);

    QString name() const { return m_item.name.toString(); }
    QString cover() const { return m_item.cover.toString(); }
    QString key() const;
    bool loaded() const { return m_info.has_value(); }
    const std::optional<SeriesDetail> &info() const { return m_info; }
    QString facts() const;
    QString plot() const;
    QVariantList seasonsForQml() const;
    int season() const { return int(m_season); }
    void setSeason(int season);
    EpisodeListModel *episodes() { return &m_episodes; }
    QObject *episodesObject() { return &m_episodes; }
    bool fav() const;

    Q_INVOKABLE void load();
    void applyInfo(const SeriesDetail &info);
    Q_INVOKABLE void toggleFav();

    // The episode at `row` of the season shown, from `at` seconds, with its chain.
    std::optional<PlayItem> episodeItem(int row, double at) const;
    // A tap on a row: from the episode's resume position (0 without one). A PlayItem, or null.
    Q_INVOKABLE QVariant playRow(int row) const;

signals:
    void infoChanged();
    void seasonChanged();
    void favChanged();

private:
    QString t(const QString &key) const;
    void showSeason();

    SeriesItem m_item;
    Services m_s;
    std::optional<SeriesDetail> m_info;
    qint64 m_season = 1;
    bool m_loadStarted = false;
    // The series in playing order and where each season starts in it.
    std::shared_ptr<const QList<Episode>> m_flat;
    QHash<qint64, qsizetype> m_seasonStart;
    EpisodeListModel m_episodes;
};
