#pragma once

#include "panelrecords.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

class Prefs;

// The operator's notices: which ones show before and after sign-in, and the
// stored sets of ids already shown, read and deleted.
namespace MessageBook {

constexpr int MaxStoredIds = 300;

// Shown from `start` (0 or less: always) until before `end` (0 or less: never ends).
bool isActive(const PanelMessage &m, qint64 nowSecs);

// Notices of the sign-in and accounts screens: place absent, 0 or 1; a message
// naming a server shows only when a saved account uses that server.
QList<PanelMessage> before(const QList<PanelMessage> &config, const QSet<QString> &savedServerIds,
                           const QSet<qint64> &deleted, qint64 nowSecs);

// Messages after sign-in: the inbox first, then the configuration's (place absent,
// 0 or 2, for every server or the session's), each id once, the inbox copy winning.
QList<PanelMessage> after(const QList<PanelMessage> &inbox, const QList<PanelMessage> &config,
                          const std::optional<QString> &sessionServerId, const QSet<qint64> &deleted,
                          qint64 nowSecs);

// A stored id set: an array of integers; anything else reads as empty.
QSet<qint64> loadIds(const Prefs *prefs, const QString &key);
// Writes the set in ascending order, only the 300 greatest ids.
void saveIds(Prefs *prefs, const QString &key, const QSet<qint64> &ids);

} // namespace MessageBook

// The operator's WhatsApp contact and the click-to-chat links.
namespace WhatsApp {

// The configured number's ASCII digits, or the default number when none are left.
QString number(const std::optional<QString> &configured, const QString &defaultNumber);
QString pretty(const QString &number);
// base + number + "?text=" + the text with everything but unreserved characters percent-encoded.
QUrl link(const QString &base, const QString &number, const QString &text, const QString &defaultNumber);

} // namespace WhatsApp
