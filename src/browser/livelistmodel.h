#pragma once

#include "contentrecords.h"
#include "playitem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>
#include <optional>

class AppState;
class Lang;
class Library;
class SectionModel;
class XtreamSession;

// The Live TV channel list over the section model's result. Roles: channelId,
// name, icon, fav, selected. In the wide layout the first tap on a channel
// selects it (the preview plays it and its short EPG is fetched); a tap on
// the selected channel, and any tap in the narrow layout, plays it in full.
// The selection and the EPG live in the section model, so they outlive the
// list; an EPG answer is applied only while its channel is still selected and
// the model still exists.
class LiveListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selId READ selId NOTIFY selectionChanged)
    Q_PROPERTY(QString selName READ selName NOTIFY selectionChanged)
    // The preview's item: built once per selected channel (null: none can be built).
    Q_PROPERTY(QVariant selItem READ selItem NOTIFY selectionChanged)
    // "Now: <first programme>", or empty.
    Q_PROPERTY(QString nowText READ nowText NOTIFY epgChanged)
    // The preview stays stopped: the sleep timer ended the full player's
    // playback, and only the user's next pick of a channel plays again.
    Q_PROPERTY(bool previewHeld READ previewHeld NOTIFY previewHeldChanged)
public:
    enum Role { ChannelIdRole = Qt::UserRole + 1, NameRole, IconRole, FavRole, SelectedRole };

    struct Services
    {
        SectionModel *model = nullptr;
        AppState *app = nullptr;
        XtreamSession *xtream = nullptr;
        Library *library = nullptr;
        Lang *lang = nullptr;
    };

    explicit LiveListModel(const Services &services, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const;

    bool hasSelection() const;
    qint64 selId() const;
    QString selName() const;
    QVariant selItem() const;
    QString nowText() const;
    bool previewHeld() const { return m_previewHeld; }

    // A tap on a row. Returns the item to play in full, or null (selected
    // for the preview, or nothing can be built).
    Q_INVOKABLE QVariant tap(int row, bool wide);
    Q_INVOKABLE void toggleFav(int row);
    // The full player closed; `bySleep`: because the sleep timer fired.
    Q_INVOKABLE void playerClosed(bool bySleep);
    // The full-player item of the selected channel, built now: with the list
    // as it is on screen at this moment (after any search, sort or category
    // change since the channel was selected). Null without a selection or
    // when none can be built.
    Q_INVOKABLE QVariant expandItem() const;

    // The full-player item of a channel (fresh id), with the list on screen for zapping.
    std::optional<PlayItem> item(const LiveChannel &channel) const;

signals:
    void countChanged();
    void selectionChanged();
    void epgChanged();
    void previewHeldChanged();

private:
    QString t(const QString &key) const;
    void resetRows();
    void select(const LiveChannel &channel);
    void setPreviewHeld(bool held);

    Services m_s;
    QPointer<SectionModel> m_model;
    int m_count = 0;
    std::optional<PlayItem> m_selItem;
    bool m_previewHeld = false;
};
