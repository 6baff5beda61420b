/*
 * Offers favourites and watched fractions as properties with change signals, while C++ callers
 * read the containers directly and also get the resume positions, which have no property of their
 * own.
 */
#pragma once

#include "section.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>

class Prefs;

// The signed-in account's favourites, watched fractions and resume positions,
// kept in the preferences per account key and rewritten whole on every change.
class Library : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList favList READ favList NOTIFY favsChanged)
    Q_PROPERTY(QVariantMap progressMap READ progressMap NOTIFY progressChanged)
    Q_PROPERTY(QString accountKey READ accountKey NOTIFY attached)
public:
    explicit Library(Prefs *prefs, QObject *parent = nullptr);

    static QString key(Section section, qint64 id);

    void attach(const QString &accountKey);
    Q_INVOKABLE void toggleFav(const QString &key);
    void setProgress(const QString &key, double position, double duration);

    // This and the next two accessors return the live containers, so a caller that needs a stable
    // view across a toggle, a progress update or an attach has to copy.
    const QSet<QString> &favs() const { return m_favs; }
    const QHash<QString, double> &progress() const { return m_progress; }
    const QHash<QString, double> &positions() const { return m_positions; }
    QString accountKey() const { return m_accountKey; }

    QStringList favList() const;
    QVariantMap progressMap() const;

signals:
    void attached();
    void favsChanged();
    void progressChanged();

private:
    void writeMaps();

    // Borrowed, not owned; it must outlive this object.
    Prefs *m_prefs;
    QString m_accountKey;
    QSet<QString> m_favs;
    QHash<QString, double> m_progress;
    // Changed together with m_progress in setProgress(), which inserts or removes a key in both.
    QHash<QString, double> m_positions;
};
