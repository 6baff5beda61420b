#include "contentstore.h"

#include "clock.h"
#include "prefs.h"
#include "storage.h"
#include "xtreamclient.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>
#include <qcorofuture.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString categoriesAction(Section s)
{
    switch (s) {
    case Section::Live: return QStringLiteral("get_live_categories");
    case Section::Movies: return QStringLiteral("get_vod_categories");
    case Section::Series: return QStringLiteral("get_series_categories");
    }
    return {};
}

// Reading a catalog leaves its file's or answer's bytes and the parser's
// slices freed in the worker threads' heaps: tens of megabytes that glibc
// keeps for later unless asked. Once the catalogs are in, they go back.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

bool writeCatalog(const QString &path, const SectionCatalog &catalog)
{
    return catalog.save(path);
}

QStringList names(const QSet<Section> &set)
{
    QStringList out;
    for (Section s : AllSections)
        if (set.contains(s))
            out << sectionName(s);
    return out;
}

} // namespace

ContentStore::ContentStore(XtreamSession *xtream, Prefs *prefs, QString dataDir, Clock *clock, QObject *parent)
    : QObject(parent), m_xtream(xtream), m_prefs(prefs), m_dataDir(std::move(dataDir)), m_clock(clock)
{
    m_writer.setMaxThreadCount(1);
}

QString ContentStore::cachePath(const QString &accountKey, Section s) const
{
    return ContentCache::path(m_dataDir, accountKey, s);
}

const SectionCatalog *ContentStore::catalog(Section s) const
{
    auto it = m_catalogs.constFind(s);
    return it == m_catalogs.constEnd() ? nullptr : &it.value();
}

QCoro::Task<void> ContentStore::attach(Session session)
{
    QPointer<ContentStore> self(this);
    const quint64 generation = ++m_generation;
    m_session = session;
    m_catalogs.clear();
    m_progress.clear();
    m_busy.clear();
    m_failed.clear();
    emit catalogsChanged();
    emit progressChanged();
    emit busyChanged();
    emit failedChanged();

    QList<QString> paths;
    for (Section s : AllSections)
        paths << cachePath(session.accountKey(), s);
    using Loaded = QList<std::optional<SectionCatalog>>;
    // Futures are named before they are awaited: gcc 12 destroys lambda
    // temporaries inside a co_await expression twice.
    auto loading = QtConcurrent::run([paths]() {
        Loaded out;
        for (const QString &p : paths) {
            auto bytes = Storage::readFile(p);
            out << (bytes ? SectionCatalog::fromFile(std::move(*bytes)) : std::nullopt);
        }
        return out;
    });
    const Loaded loaded = co_await loading;
    if (!self || generation != m_generation)
        co_return;
    for (int i = 0; i < int(AllSections.size()); ++i) {
        // A download the user started meanwhile wins over the cache.
        const Section s = AllSections[i];
        if (loaded[i] && !m_busy.contains(s) && !m_catalogs.contains(s)) {
            m_catalogs.insert(s, *loaded[i]);
            m_progress.insert(s, 1.0);
        }
    }
    emit catalogsChanged();
    emit progressChanged();
    giveBackFreedMemory();
    runAutoUpdate();
}

void ContentStore::runAutoUpdate()
{
    const auto period = AutoUpdate::periodSecs(AutoUpdate::mode(*m_prefs));
    if (!period)
        return;
    const qint64 now = m_clock->nowMs();
    for (Section s : AllSections) {
        const SectionCatalog *c = catalog(s);
        if (!c)
            continue;
        if (!c->updated || now - c->updated->toMSecsSinceEpoch() >= *period * 1000)
            download(s);
    }
}

void ContentStore::download(const QString &section)
{
    if (auto s = sectionFromName(section))
        download(*s);
}

bool ContentStore::isReady(const QString &section) const
{
    const auto s = sectionFromName(section);
    return s && isReady(*s);
}

void ContentStore::download(Section section)
{
    if (!m_session || m_busy.contains(section))
        return;
    m_busy.insert(section);
    m_failed.remove(section);
    setProgress(section, 0);
    emit busyChanged();
    emit failedChanged();
    runDownload(section, *m_session, m_generation);
}

void ContentStore::setProgress(Section s, double v)
{
    m_progress.insert(s, v);
    emit progressChanged();
}

QCoro::Task<void> ContentStore::runDownload(Section section, Session session, quint64 generation)
{
    QPointer<ContentStore> self(this);
    const auto current = [&] { return self && generation == m_generation; };
    const XtreamClient client{session.server, session.creds, m_xtream};
    const quint64 removalsAtStart = m_removals.value(session.accountKey());

    SectionCatalog fresh;
    bool ok = false;
    auto cats = co_await client.categories(categoriesAction(section));
    if (cats.ok()) {
        fresh.categories = std::move(cats).value();
        if (current())
            setProgress(section, 0.12);
        auto progress = [self, section, generation](double f) {
            if (self && generation == self->m_generation)
                self->setProgress(section, 0.12 + 0.86 * qBound(0.0, f, 1.0));
        };
        switch (section) {
        case Section::Live: {
            auto r = co_await client.liveStreams(progress);
            if ((ok = r.ok()))
                fresh.live = std::move(r).value();
            break;
        }
        case Section::Movies: {
            auto r = co_await client.vodStreams(progress);
            if ((ok = r.ok()))
                fresh.movies = std::move(r).value();
            break;
        }
        case Section::Series: {
            auto r = co_await client.seriesList(progress);
            if ((ok = r.ok()))
                fresh.series = std::move(r).value();
            break;
        }
        }
    }
    if (!self)
        co_return;

    if (ok) {
        fresh.updated = m_clock->now();
        // The file belongs to the account the download was made for, whoever is attached now.
        const QString key = session.accountKey();
        const QString path = cachePath(key, section);
        const quint64 serial = ++m_serial;
        bool onDisk = false;
        // An account removed while its download ran keeps its files gone.
        if (m_removals.value(key) == removalsAtStart) {
            m_latest.insert(path, serial);
            m_unsaved.remove(path); // this catalog replaces one still waiting for the file
            const quint64 write = startWrite(path, PendingSave{fresh, key, section, generation, serial});
            auto writing = m_writes.value(write).saved;
            const bool saved = co_await writing;
            if (!self)
                co_return;
            const bool latest = m_latest.value(path) == serial;
            // Unless the end of the program took it in already. A failed write
            // waits for room unless a newer write of the file was asked
            // meanwhile: that one is what the file is to hold, and it reports
            // for the file.
            if (takeIn(write, saved)) {
                if (saved || latest)
                    emit saveResult(m_unsaved.isEmpty());
                if (saved)
                    writePendingSaves(); // room again: what waits goes out too
            }
            onDisk = saved || (latest && !waiting(path, serial));
        }
        if (!current())
            co_return;
        m_shownSerial.insert(section, serial);
        if (!onDisk) {
            // Shown and used for this run, but not as a fresh copy on disk:
            // the tile keeps the age of what the disk holds, and the next
            // refresh writes again.
            const SectionCatalog *old = catalog(section);
            fresh.updated = old ? old->updated : std::nullopt;
        }
        m_catalogs.insert(section, std::move(fresh));
        m_progress.insert(section, 1.0);
        m_busy.remove(section);
        emit catalogsChanged();
        emit progressChanged();
        emit busyChanged();
        emit downloadFinished(section, true);
        giveBackFreedMemory();
        co_return;
    }
    if (!current())
        co_return;
    giveBackFreedMemory(); // what arrived of a refused answer
    m_failed.insert(section);
    m_progress.insert(section, m_catalogs.contains(section) ? 1.0 : 0.0);
    m_busy.remove(section);
    emit failedChanged();
    emit progressChanged();
    emit busyChanged();
    emit downloadFinished(section, false);
}

void ContentStore::writePendingSaves()
{
    if (!m_unsaved.isEmpty() && !m_pass)
        writePending();
}

quint64 ContentStore::startWrite(const QString &path, const PendingSave &entry)
{
    const quint64 id = ++m_writeIds;
    m_writes.insert(id, Write{path, entry, QtConcurrent::run(&m_writer, [c = entry.catalog, path]() {
                                  return writeCatalog(path, c);
                              })});
    return id;
}

bool ContentStore::takeIn(quint64 write, bool saved)
{
    const auto it = m_writes.constFind(write);
    if (it == m_writes.cend())
        return false;
    const Write w = *it;
    m_writes.erase(it);
    if (saved)
        pendingWritten(w.path, w.entry);
    else if (m_latest.value(w.path) == w.entry.serial)
        m_unsaved.insert(w.path, w.entry); // waits for room; an older catalog never lands over a newer one
    return true;
}

bool ContentStore::waiting(const QString &path, quint64 serial) const
{
    const auto it = m_unsaved.constFind(path);
    return it != m_unsaved.cend() && it->serial == serial;
}

QCoro::Task<void> ContentStore::writePending()
{
    QPointer<ContentStore> self(this);
    const quint64 pass = m_pass = ++m_passes;
    const QList<QString> paths = m_unsaved.keys();
    for (const QString &path : paths) {
        const auto it = m_unsaved.constFind(path);
        if (it == m_unsaved.cend())
            continue; // replaced by a download, or its account is gone
        const quint64 write = startWrite(path, *it);
        auto writing = m_writes.value(write).saved;
        const bool saved = co_await writing;
        // The end of the program took this pass over and said how it ended.
        if (!self || m_pass != pass)
            co_return;
        takeIn(write, saved);
        if (!saved)
            break; // no room yet: the rest waits as well
    }
    m_pass = 0;
    emit saveResult(m_unsaved.isEmpty());
}

bool ContentStore::writePendingSavesNow()
{
    m_writer.waitForDone();
    m_pass = 0;
    // Writes that ended but whose endings no event loop ran: their outcome
    // counts, in the order they were asked.
    QList<quint64> ended = m_writes.keys();
    std::sort(ended.begin(), ended.end());
    for (quint64 write : std::as_const(ended))
        takeIn(write, m_writes.value(write).saved.result());
    const QList<QString> paths = m_unsaved.keys();
    for (const QString &path : paths) {
        const PendingSave entry = m_unsaved.value(path);
        if (writeCatalog(path, entry.catalog))
            pendingWritten(path, entry);
    }
    emit saveResult(m_unsaved.isEmpty());
    return m_unsaved.isEmpty();
}

void ContentStore::pendingWritten(const QString &path, const PendingSave &entry)
{
    const auto now = m_unsaved.find(path);
    if (now != m_unsaved.end() && now->serial == entry.serial)
        m_unsaved.erase(now);
    // The catalog shown is the one now on disk: it gets its date.
    if (entry.generation == m_generation && m_shownSerial.value(entry.section) == entry.serial) {
        const auto shown = m_catalogs.find(entry.section);
        if (shown != m_catalogs.end()) {
            shown->updated = entry.catalog.updated;
            emit catalogsChanged();
        }
    }
}

void ContentStore::forgetPendingSaves(const QString &accountKey)
{
    const bool dropped =
        m_unsaved.removeIf([&](const auto &it) { return it.value().accountKey == accountKey; }) > 0;
    ++m_removals[accountKey];
    QStringList paths;
    for (Section s : AllSections) {
        paths << cachePath(accountKey, s);
        // The removal is the file's latest write: one under way that fails is not kept.
        m_latest.insert(paths.constLast(), ++m_serial);
    }
    // After any write already under way for those files.
    m_writer.start([paths] {
        for (const QString &p : paths)
            QFile::remove(p);
    });
    if (dropped && m_unsaved.isEmpty() && !m_pass)
        emit saveResult(true); // nothing is left to write
}

std::optional<QDateTime> ContentStore::lastUpdated() const
{
    std::optional<QDateTime> best;
    for (const SectionCatalog &c : m_catalogs)
        if (c.updated && (!best || *c.updated > *best))
            best = c.updated;
    return best;
}

QVariantMap ContentStore::progressForQml() const
{
    QVariantMap out;
    for (Section s : AllSections)
        out.insert(sectionName(s), progress(s));
    return out;
}

QVariantMap ContentStore::countsForQml() const
{
    QVariantMap out;
    for (Section s : AllSections)
        if (const SectionCatalog *c = catalog(s))
            out.insert(sectionName(s), qlonglong(c->itemCount()));
    return out;
}

QStringList ContentStore::busyForQml() const { return names(m_busy); }
QStringList ContentStore::failedForQml() const { return names(m_failed); }
