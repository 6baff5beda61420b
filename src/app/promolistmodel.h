#pragma once

#include "panelrecords.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>

class Clock;
class RemoteConfig;

// The operator's promotions in force, for the carousels: read again when the
// configuration changes and every minute (a promotion's window opens and
// closes with the time). Roles: promoId, title, image (a URL, empty when the
// text is no http or https address with a host).
class PromoListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { PromoIdRole = Qt::UserRole + 1, TitleRole, ImageRole };
    static constexpr int RereadMs = 60'000;

    PromoListModel(RemoteConfig *remote, Clock *clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_promos.size()); }

    // Reads the active promotions again; the list changes only when they did.
    Q_INVOKABLE void reread();

    // Tests shorten the minute.
    void setRereadMs(int ms) { m_timer.setInterval(ms); }

signals:
    void countChanged();

private:
    QPointer<RemoteConfig> m_remote;
    Clock *m_clock;
    QList<PromoInfo> m_promos;
    QTimer m_timer;
};
