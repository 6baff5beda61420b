#pragma once

#include "panelrecords.h"

#include <QObject>
#include <QSet>
#include <QVariantList>

class AppState;
class Lang;
class RemoteConfig;

// The tag above a message: "Notice for <server name>" for a message aimed at a
// server, else the important-notice or from-the-operator text.
QString msgTag(const PanelMessage &m, const QList<ServerInfo> &servers, const Lang &lang);
// The message's start as "d MMM, HH:mm" in local time (English or Spanish month
// names); empty when it has no start.
QString msgDate(const PanelMessage &m, bool english);
// The bell's badge: nothing for 0, the count below 10, "9+" from 10 on.
QString badgeText(int count);

// The messages of one screen: its list (the notices before sign-in, or the
// messages after it), the drawer with the rows that were unread when it
// opened, and the popup that walks through the messages not shown yet. The
// screen owns one for its lifetime; what was shown, read and deleted lives in
// the app state.
class MessagesUI : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool drawer READ drawer NOTIFY drawerChanged)
    // The drawer's rows: id, text, tag, date, line (tag · date), isNew.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY listChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(int unread READ unread NOTIFY listChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY listChanged)
    // The popup: shown while `popupCount` > 0, at `index`.
    Q_PROPERTY(int popupCount READ popupCount NOTIFY popupChanged)
    Q_PROPERTY(int index READ index NOTIFY popupChanged)
    Q_PROPERTY(QString popupText READ popupText NOTIFY popupChanged)
    Q_PROPERTY(QString popupTag READ popupTag NOTIFY popupChanged)
    // The date with one message, else "2 of 3".
    Q_PROPERTY(QString popupFooter READ popupFooter NOTIFY popupChanged)
    Q_PROPERTY(bool popupLast READ popupLast NOTIFY popupChanged)

public:
    enum class Kind { Before, After };

    MessagesUI(AppState &app, RemoteConfig &remote, Lang &lang, Kind kind, QObject *parent = nullptr);

    QList<PanelMessage> list() const { return m_list; }
    bool drawer() const { return m_drawer; }
    const QSet<qint64> &newIds() const { return m_newIds; }
    const QList<PanelMessage> &popup() const { return m_popup; }
    int index() const { return m_index; }

    // Opens the drawer: the unread messages become the new rows, then all are read.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // The popup's footer button: marks the shown message seen, then the next one
    // or, on the last, `done`.
    Q_INVOKABLE void next();
    // Closes the popup: every queued message counts as seen.
    Q_INVOKABLE void done();
    // The drawer's row delete and clear-all.
    Q_INVOKABLE void remove(qint64 id);
    Q_INVOKABLE void clearAll();
    // Escape: closes the drawer, else the popup. False when neither is up.
    Q_INVOKABLE bool escape();

    QVariantList rows() const;
    int count() const { return int(m_list.size()); }
    int unread() const;
    QString badge() const { return badgeText(unread()); }
    int popupCount() const { return int(m_popup.size()); }
    QString popupText() const;
    QString popupTag() const;
    QString popupFooter() const;
    bool popupLast() const { return m_index >= m_popup.size() - 1; }

signals:
    void drawerChanged();
    void listChanged();
    void popupChanged();

private:
    void reload();
    // Queues the unseen messages for the popup when their ids changed and no popup is pending.
    void checkQueue(bool force);
    const PanelMessage *shown() const;

    AppState &m_app;
    RemoteConfig &m_remote;
    Lang &m_lang;
    Kind m_kind;
    QList<PanelMessage> m_list;
    bool m_drawer = false;
    QSet<qint64> m_newIds;
    QList<PanelMessage> m_popup;
    int m_index = 0;
    QList<qint64> m_lastUnseen;
    bool m_batch = false;
};
