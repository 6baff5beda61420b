/*
 * Keeps a snapshot of the app state's messages for one screen and reloads it when the messages or
 * the session change. Each reload may also start a popup: checkQueue copies the unseen messages
 * into m_popup, but only while that is empty. next and done report messages as seen to the app
 * state, with m_batch holding back the queue check until their own step is complete. The drawer
 * works separately, from the read marks.
 */
#include "messagesui.h"

#include "appstate.h"
#include "lang.h"
#include "remoteconfig.h"

#include <QDateTime>
#include <QLocale>

QString msgTag(const PanelMessage &m, const QList<ServerInfo> &servers, const Lang &lang)
{
    if (m.server && !m.server->isEmpty()) {
        QString name;
        // An id that matches no server leaves the name empty; the trim below then removes the
        // space left after the "for" text.
        for (const ServerInfo &s : servers)
            if (s.id == *m.server) {
                name = s.name;
                break;
            }
        return (lang.t(QStringLiteral("msg.for")) + QLatin1Char(' ') + name).trimmed();
    }
    return lang.t(m.type == 1 ? QStringLiteral("msg.important") : QStringLiteral("msg.from"));
}

QString msgDate(const PanelMessage &m, bool english)
{
    if (m.start <= 0)
        return {};
    const QLocale locale(english ? QStringLiteral("en_US") : QStringLiteral("es_ES"));
    // Far beyond any real date a message could carry; keeps the conversion in range.
    const qint64 secs = qMin(m.start, qint64(253402300799)); // 9999-12-31
    return locale.toString(QDateTime::fromSecsSinceEpoch(secs).toLocalTime(), QStringLiteral("d MMM, HH:mm"));
}

QString badgeText(int count)
{
    if (count <= 0)
        return {};
    return count < 10 ? QString::number(count) : QStringLiteral("9+");
}

MessagesUI::MessagesUI(AppState &app, RemoteConfig &remote, Lang &lang, Kind kind, QObject *parent)
    : QObject(parent), m_app(app), m_remote(remote), m_lang(lang), m_kind(kind)
{
    connect(&m_app, &AppState::messagesChanged, this, &MessagesUI::reload);
    connect(&m_app, &AppState::sessionChanged, this, &MessagesUI::reload);
    // Tags, dates and the popup footer are built in the current language each time they are read,
    // so a new language needs only the signals and no reload.
    connect(&m_lang, &Lang::codeChanged, this, [this] {
        emit listChanged();
        emit popupChanged();
    });
    m_list = m_kind == Kind::Before ? m_app.beforeMessages() : m_app.afterMessages();
    checkQueue(true);
}

void MessagesUI::reload()
{
    m_list = m_kind == Kind::Before ? m_app.beforeMessages() : m_app.afterMessages();
    emit listChanged();
    // A change signalled while next or done is marking messages refreshes the list only; both run
    // checkQueue themselves once the popup is in its new state.
    if (!m_batch)
        checkQueue(false);
}

void MessagesUI::checkQueue(bool force)
{
    QList<qint64> ids;
    const QList<PanelMessage> unseen = m_app.unseen(m_list);
    for (const PanelMessage &m : unseen)
        ids.append(m.id);
    // The ids are compared in order, so a reload that brings the same unseen messages does not
    // start anything.
    if (!force && ids == m_lastUnseen)
        return;
    // Recorded even while a popup is up. With 4 and 7 in the popup, an arriving 9 makes this {4,
    // 7, 9} without being queued; after done marks 4 and 7 the ids are {9}, which differ, and 9
    // gets its own popup.
    m_lastUnseen = ids;
    // A popup in progress is not extended, so its index and its total in the footer stay
    // consistent.
    if (m_popup.isEmpty() && !unseen.isEmpty()) {
        m_popup = unseen;
        m_index = 0;
        emit popupChanged();
    }
}

void MessagesUI::open()
{
    // The unread ids must be collected before markRead, or no row would count as new. They are
    // kept after the drawer closes, until the next open.
    m_newIds.clear();
    for (const PanelMessage &m : m_list)
        if (!m_app.readMsgs().contains(m.id))
            m_newIds.insert(m.id);
    m_app.markRead(m_list);
    m_drawer = true;
    emit listChanged();
    emit drawerChanged();
}

void MessagesUI::close()
{
    if (!m_drawer)
        return;
    m_drawer = false;
    emit drawerChanged();
}

const PanelMessage *MessagesUI::shown() const
{
    if (m_popup.isEmpty())
        return nullptr;
    // Points into m_popup, so the result must not be used after that list changes. The index is
    // capped at the last message.
    return &m_popup.at(qMin(m_index, int(m_popup.size()) - 1));
}

void MessagesUI::next()
{
    const PanelMessage *m = shown();
    if (!m)
        return;
    // Copied out so that nothing below relies on the pointer into m_popup.
    const qint64 id = m->id;
    m_batch = true;
    m_app.markSeen({id});
    m_batch = false;
    if (m_index < m_popup.size() - 1) {
        ++m_index;
        emit popupChanged();
        checkQueue(false);
    } else {
        done();
    }
}

void MessagesUI::done()
{
    if (m_popup.isEmpty())
        return;
    // Takes in the messages the user never reached when the popup is closed early, as well as
    // those next has already marked.
    QList<qint64> ids;
    for (const PanelMessage &m : std::as_const(m_popup))
        ids.append(m.id);
    // Marking and emptying are one step: the check that follows sees the queue empty,
    // so messages that arrived while the popup was up are queued right after it.
    m_batch = true;
    m_app.markSeen(ids);
    m_batch = false;
    m_popup.clear();
    m_index = 0;
    emit popupChanged();
    checkQueue(false);
}

void MessagesUI::remove(qint64 id)
{
    m_app.deleteMessage(id);
}

void MessagesUI::clearAll()
{
    m_app.clearMessages(m_list);
}

bool MessagesUI::escape()
{
    if (m_drawer) {
        close();
        return true;
    }
    if (!m_popup.isEmpty()) {
        done();
        return true;
    }
    return false;
}

QVariantList MessagesUI::rows() const
{
    QVariantList out;
    out.reserve(m_list.size());
    const QList<ServerInfo> &servers = m_remote.config().servers;
    const bool english = m_lang.english();
    for (const PanelMessage &m : m_list) {
        const QString tag = msgTag(m, servers, m_lang);
        const QString date = msgDate(m, english);
        QStringList parts;
        // Empty parts are left out, so the separator appears only between a tag and a date and not
        // beside a lone one.
        for (const QString &p : {tag, date})
            if (!p.isEmpty())
                parts.append(p);
        out.append(QVariantMap{{"id", m.id},
                               {"text", m.text},
                               {"tag", tag},
                               {"date", date},
                               {"line", parts.join(QStringLiteral(" · "))},
                               {"isNew", m_newIds.contains(m.id)}});
    }
    return out;
}

int MessagesUI::unread() const
{
    return m_app.unread(m_list);
}

QString MessagesUI::popupText() const
{
    const PanelMessage *m = shown();
    return m ? m->text : QString();
}

QString MessagesUI::popupTag() const
{
    const PanelMessage *m = shown();
    return m ? msgTag(*m, m_remote.config().servers, m_lang) : QString();
}

QString MessagesUI::popupFooter() const
{
    const PanelMessage *m = shown();
    if (!m)
        return {};
    if (m_popup.size() == 1)
        return msgDate(*m, m_lang.english());
    return QStringLiteral("%1 %2 %3").arg(m_index + 1).arg(m_lang.t(QStringLiteral("pl.of"))).arg(m_popup.size());
}
