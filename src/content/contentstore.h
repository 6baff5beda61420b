#pragma once

#include "section.h"
#include "sectioncatalog.h"
#include "session.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QVariantMap>
#include <qcorotask.h>

class Clock;
class Prefs;
class XtreamSession;

// The signed-in account's three catalogs: loaded from the cache when a session
// is attached, downloaded on request with a progress figure, cached again
// after each download, and refreshed automatically when stale. Lives on the
// main thread; reading, decoding, encoding and writing files run on workers
// and only finished results are swapped in here.
class ContentStore : public QObject
{
    Q_OBJECT
    // For QML, keyed by section name ("live", "movies", "series").
    Q_PROPERTY(QVariantMap progress READ progressForQml NOTIFY progressChanged)
    Q_PROPERTY(QVariantMap counts READ countsForQml NOTIFY catalogsChanged)
    Q_PROPERTY(QStringList busySections READ busyForQml NOTIFY busyChanged)
    Q_PROPERTY(QStringList failedSections READ failedForQml NOTIFY failedChanged)
    Q_PROPERTY(QDateTime lastUpdated READ lastUpdatedForQml NOTIFY catalogsChanged)
public:
    ContentStore(XtreamSession *xtream, Prefs *prefs, QString dataDir, Clock *clock, QObject *parent = nullptr);

    // Attaches a new session: publishes empty state, loads the cached catalogs
    // (off the main thread) and then runs the automatic update. The task ends
    // when the cache is loaded; nobody has to wait for it.
    QCoro::Task<void> attach(Session session);
    // Starts a download unless there is no session or the section is busy.
    void download(Section section);
    Q_INVOKABLE void download(const QString &section);
    bool isReady(Section section) const { return m_catalogs.contains(section) && !m_busy.contains(section); }
    Q_INVOKABLE bool isReady(const QString &section) const;

    const QHash<Section, SectionCatalog> &catalogs() const { return m_catalogs; }
    const SectionCatalog *catalog(Section s) const;
    double progress(Section s) const { return m_progress.value(s, 0.0); }
    const QSet<Section> &busy() const { return m_busy; }
    const QSet<Section> &failed() const { return m_failed; }
    const std::optional<Session> &session() const { return m_session; }
    std::optional<QDateTime> lastUpdated() const;

    QString cachePath(const QString &accountKey, Section s) const;

    // Downloaded catalogs whose file could not be written stay here until it
    // is: this writes them again (a later download of the same file takes
    // their place). Reports through saveResult.
    void writePendingSaves();
    // The same, done before it returns, after any write under way, whose
    // outcome it takes in (the program is ending: no event loop runs the
    // writes' endings any more). Reports through saveResult and returns true
    // when nothing waits to be written.
    bool writePendingSavesNow();
    bool hasPendingSaves() const { return !m_unsaved.isEmpty(); }
    // Drops what waits to be written for an account that is gone, and makes
    // sure no write still under way, nor a download of it that ends later,
    // leaves one of its files behind.
    void forgetPendingSaves(const QString &accountKey);

signals:
    void catalogsChanged();
    void progressChanged();
    void busyChanged();
    void failedChanged();
    // A download of the current session ended (ok or not).
    void downloadFinished(Section section, bool ok);
    // After each write of a cache file: true when every downloaded catalog
    // is on disk, false while one could not be written.
    void saveResult(bool saved);

private:
    void runAutoUpdate();
    QCoro::Task<void> runDownload(Section section, Session session, quint64 generation);
    QCoro::Task<void> writePending();
    void setProgress(Section s, double v);

    QVariantMap progressForQml() const;
    QVariantMap countsForQml() const;
    QStringList busyForQml() const;
    QStringList failedForQml() const;
    QDateTime lastUpdatedForQml() const { return lastUpdated().value_or(QDateTime()); }

    XtreamSession *m_xtream;
    Prefs *m_prefs;
    QString m_dataDir;
    Clock *m_clock;
    // Bumped by every attach: work started for an earlier session publishes nothing.
    quint64 m_generation = 0;
    std::optional<Session> m_session;
    QHash<Section, SectionCatalog> m_catalogs;
    QHash<Section, double> m_progress;
    QSet<Section> m_busy;
    QSet<Section> m_failed;

    // A download's catalog whose cache file is not written yet.
    struct PendingSave
    {
        SectionCatalog catalog; // `updated` as written to the file
        QString accountKey;
        Section section;
        quint64 generation;
        quint64 serial;
    };
    // A catalog that waited is on disk: it no longer waits and, if shown, gets its date.
    void pendingWritten(const QString &path, const PendingSave &entry);
    // A cache file's write on the writer thread, until its outcome is taken in.
    struct Write
    {
        QString path;
        PendingSave entry;
        QFuture<bool> saved;
    };
    // Hands a write to the writer thread; returns its id in m_writes.
    quint64 startWrite(const QString &path, const PendingSave &entry);
    // Takes in a finished write's outcome, once: a failed write that is still
    // the latest of its file waits for room. False when it was taken in
    // already (by writePendingSavesNow): its ending is then said already.
    bool takeIn(quint64 write, bool saved);
    bool waiting(const QString &path, quint64 serial) const;
    QHash<QString, PendingSave> m_unsaved; // by file
    // The serial of the latest write asked of each file (a removal counts):
    // a write that failed waits for room only while it is the latest of its
    // file, so an older catalog never lands over a newer one.
    QHash<QString, quint64> m_latest;
    QHash<Section, quint64> m_shownSerial; // the download whose catalog is shown
    quint64 m_serial = 0;
    QHash<quint64, Write> m_writes; // under way, by id
    quint64 m_writeIds = 0;
    // Removals of each account's files: a download that sees one since it
    // started writes nothing.
    QHash<QString, quint64> m_removals;
    // The pass that writes what waits (0: none runs). A pass that the end of
    // the program took over says nothing when it resumes.
    quint64 m_pass = 0;
    quint64 m_passes = 0;
    // Cache files are written one at a time, in the order asked, so an older
    // catalog never lands over a newer one of the same file.
    QThreadPool m_writer;
};
