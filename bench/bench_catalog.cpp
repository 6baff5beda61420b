// The catalog work of one large account (40,000 channels, 100,000 movies,
// 20,000 series, as the sample operator generates them), by the client's
// code and, for comparison, by QJsonDocument doing the same work:
//
// - ReadVod: the largest list answer (100,000 movies, about 33 MB with
//   PHP-style "\/" escapes) read into records;
// - CacheLoad: the account's three cached catalog files read from disk
//   into catalogs, one after the other on one thread, as an attach does;
// - Ingest/<section>: a download's work after the transfer: the categories
//   and the list answer read into records and the catalog file written.
//
// - Scale/<work>/<movies>: reading a movie list answer, saving a catalog
//   file and loading it back, at 10,000, 100,000 and 400,000 movies: the
//   cost per movie must not grow much with the size of the list. Each size
//   starts the same way, whatever ran before it: its data alone in memory,
//   the heap trimmed, the work run once untimed.
//
// Each reports seconds per run, and as counters the peak memory the work
// adds (as a multiple of its input) and, for CacheLoad, the heap the loaded
// catalogs hold as a multiple of their files' size. A summary at the end
// sets the client against QJsonDocument.
//
//   bench_catalog [--benchmark_filter=...]
#include "benchmemory.h"
#include "iptvcatalog.h"
#include "qtcatalog.h"
#include "sectioncatalog.h"
#include "storage.h"
#include "xtreamclient.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::array<Section, 3> kSections{Section::Live, Section::Movies, Section::Series};

// ---- the account's data ------------------------------------------------------------

struct Account
{
    std::array<QByteArray, 3> categories; // answers, per section
    std::array<QByteArray, 3> lists;
    QTemporaryDir dir;
    std::array<QString, 3> files; // the cached catalogs
    qint64 fileBytes = 0;
    qint64 items = 0;
};

QByteArray categoriesAnswer(const IptvCatalog &c, Section s)
{
    switch (s) {
    case Section::Live: return c.liveCategories();
    case Section::Movies: return c.vodCategories();
    case Section::Series: return c.seriesCategories();
    }
    return {};
}

QByteArray listAnswer(const IptvCatalog &c, Section s)
{
    switch (s) {
    case Section::Live: return c.liveStreams();
    case Section::Movies: return c.vodStreams();
    case Section::Series: return c.seriesList();
    }
    return {};
}

// Made once and kept to the end of main(), which removes its files.
Account *g_account = nullptr;

const Account &account()
{
    static Account *const a = g_account = [] {
        auto *out = new Account;
        CatalogStyle style;
        style.escapeSlashes = true;
        const IptvCatalog catalog(CatalogSize::large(), 1, QStringLiteral("http://127.0.0.1:8788"), style);
        for (size_t i = 0; i < kSections.size(); ++i) {
            const Section s = kSections[i];
            out->categories[i] = categoriesAnswer(catalog, s);
            out->lists[i] = listAnswer(catalog, s);
            SectionCatalog c;
            c.categories = *XtreamClient::readCategories(out->categories[i]);
            switch (s) {
            case Section::Live: c.live = *XtreamClient::readLive(out->lists[i]); break;
            case Section::Movies: c.movies = *XtreamClient::readVod(out->lists[i]); break;
            case Section::Series: c.series = *XtreamClient::readSeries(out->lists[i]); break;
            }
            c.updated = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
            out->items += c.itemCount();
            const QByteArray file = c.toFile();
            out->files[i] = ContentCache::path(out->dir.path(), QStringLiteral("s1_demo"), s);
            if (!Storage::writeAtomic(out->files[i], file))
                std::fprintf(stderr, "bench_catalog: cannot write the cache files\n");
            out->fileBytes += file.size();
        }
        return out;
    }();
    return *a;
}

// A private copy with room for the parser's padding, as the client's download
// buffer has it.
QByteArray fresh(const QByteArray &b)
{
    QByteArray out;
    out.reserve(b.size() + 64);
    out.append(b);
    return out;
}

// ---- ReadVod ----------------------------------------------------------------------

template <typename Read>
void readVod(benchmark::State &state, Read read)
{
    const QByteArray &body = account().lists[1];
    qint64 items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray b = fresh(body);
        state.ResumeTiming();
        auto list = read(std::move(b));
        state.PauseTiming();
        if (!list)
            state.SkipWithError("the answer did not read");
        else
            items = list->size();
        list.reset();
        state.ResumeTiming();
    }
    const auto mem = BenchMemory::measure([&] { return fresh(body); }, read);
    state.counters["items"] = double(items);
    state.counters["body_MB"] = double(body.size()) / 1e6;
    state.counters["peak_added_MB"] = double(mem.peakAdded) / 1e6;
    state.counters["peak_x_body"] = double(mem.peakAdded) / double(body.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

void BM_ReadVod_Client(benchmark::State &state) { readVod(state, &XtreamClient::readVod); }
void BM_ReadVod_QJsonDocument(benchmark::State &state) { readVod(state, &QtCatalog::readVod); }

// ---- CacheLoad --------------------------------------------------------------------

using Loaded = std::array<std::optional<SectionCatalog>, 3>;

template <typename FromFile>
Loaded loadAll(FromFile fromFile)
{
    Loaded out;
    for (size_t i = 0; i < kSections.size(); ++i) {
        auto bytes = Storage::readFile(account().files[i]);
        if (bytes)
            out[i] = fromFile(std::move(*bytes));
    }
    return out;
}

template <typename FromFile>
void cacheLoad(benchmark::State &state, FromFile fromFile)
{
    const Account &a = account();
    qint64 items = 0;
    for (auto _ : state) {
        Loaded loaded = loadAll(fromFile);
        state.PauseTiming();
        items = 0;
        for (const auto &c : loaded) {
            if (!c)
                state.SkipWithError("a cached catalog did not read");
            else
                items += c->itemCount();
        }
        loaded = {};
        state.ResumeTiming();
    }
    const auto mem = BenchMemory::measure([] { return 0; }, [&](int) { return loadAll(fromFile); });
    state.counters["items"] = double(items);
    state.counters["files_MB"] = double(a.fileBytes) / 1e6;
    state.counters["held_MB"] = double(mem.held) / 1e6;
    state.counters["held_x_files"] = double(mem.held) / double(a.fileBytes);
    state.counters["peak_added_MB"] = double(mem.peakAdded) / 1e6;
    state.counters["peak_x_files"] = double(mem.peakAdded) / double(a.fileBytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * a.fileBytes);
}

void BM_CacheLoad_Client(benchmark::State &state) { cacheLoad(state, &SectionCatalog::fromFile); }
void BM_CacheLoad_QJsonDocument(benchmark::State &state) { cacheLoad(state, &QtCatalog::fromFile); }

// ---- Ingest -----------------------------------------------------------------------

struct Reader
{
    std::optional<QList<Category>> (*categories)(QByteArray);
    std::optional<QList<LiveChannel>> (*live)(QByteArray);
    std::optional<QList<VodItem>> (*movies)(QByteArray);
    std::optional<QList<SeriesItem>> (*series)(QByteArray);
    bool (*save)(const SectionCatalog &, const QString &path);
};

const Reader kClient{&XtreamClient::readCategories, &XtreamClient::readLive, &XtreamClient::readVod,
                     &XtreamClient::readSeries,
                     [](const SectionCatalog &c, const QString &path) { return c.save(path); }};
const Reader kQt{&QtCatalog::readCategories, &QtCatalog::readLive, &QtCatalog::readVod, &QtCatalog::readSeries,
                 [](const SectionCatalog &c, const QString &path) {
                     return Storage::writeAtomic(path, QtCatalog::toFile(c));
                 }};

// What a download does once both answers are in; the catalog's size, 0 on failure.
qint64 ingest(const Reader &r, Section s, QByteArray categories, QByteArray list, const QString &path)
{
    SectionCatalog c;
    auto cats = r.categories(std::move(categories));
    if (!cats)
        return 0;
    c.categories = std::move(*cats);
    bool ok = false;
    switch (s) {
    case Section::Live:
        if (auto l = r.live(std::move(list)); (ok = bool(l)))
            c.live = std::move(*l);
        break;
    case Section::Movies:
        if (auto l = r.movies(std::move(list)); (ok = bool(l)))
            c.movies = std::move(*l);
        break;
    case Section::Series:
        if (auto l = r.series(std::move(list)); (ok = bool(l)))
            c.series = std::move(*l);
        break;
    }
    if (!ok)
        return 0;
    c.updated = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    if (!r.save(c, path))
        return 0;
    return c.itemCount();
}

void BM_Ingest(benchmark::State &state, const Reader *reader, Section s)
{
    const Account &a = account();
    const size_t i = size_t(s == Section::Live ? 0 : s == Section::Movies ? 1 : 2);
    const QString path = a.dir.filePath(QStringLiteral("ingest_") + sectionName(s) + QStringLiteral(".json"));
    qint64 items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray cats = fresh(a.categories[i]);
        QByteArray list = fresh(a.lists[i]);
        state.ResumeTiming();
        items = ingest(*reader, s, std::move(cats), std::move(list), path);
        if (!items)
            state.SkipWithError("the answers did not make a catalog");
    }
    const qint64 answers = a.categories[i].size() + a.lists[i].size();
    const auto mem = BenchMemory::measure([&] { return std::pair{fresh(a.categories[i]), fresh(a.lists[i])}; },
                                          [&](std::pair<QByteArray, QByteArray> in) {
                                              return ingest(*reader, s, std::move(in.first), std::move(in.second),
                                                            path);
                                          });
    state.counters["items"] = double(items);
    state.counters["answers_MB"] = double(answers) / 1e6;
    state.counters["peak_added_MB"] = double(mem.peakAdded) / 1e6;
    state.counters["peak_x_answers"] = double(mem.peakAdded) / double(answers);
    state.SetBytesProcessed(int64_t(state.iterations()) * answers);
}

// ---- Scale ------------------------------------------------------------------------

// A movie list answer and its catalog at one size.
struct Sized
{
    QByteArray answer;
    SectionCatalog catalog;
    QByteArray file;
    QString path;
};

// Only the size being measured is kept, so that every size starts from the
// same state: its own data alone in memory beside the account's, made before
// the heap is trimmed (see settle()).
const Sized &sized(int movies)
{
    static std::unique_ptr<Sized> s;
    static int made = 0;
    if (made != movies) {
        s.reset();
        s = std::make_unique<Sized>();
        made = movies;
        CatalogStyle style;
        style.escapeSlashes = true;
        const IptvCatalog catalog(CatalogSize{0, movies, 0, 60}, 1, QStringLiteral("http://127.0.0.1:8788"), style);
        s->answer = catalog.vodStreams();
        s->catalog.categories = *XtreamClient::readCategories(catalog.vodCategories());
        s->catalog.movies = *XtreamClient::readVod(s->answer);
        s->catalog.updated = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        s->file = s->catalog.toFile();
        s->path = account().dir.filePath(QStringLiteral("scale_%1.json").arg(movies));
    }
    return *s;
}

// The same start for every size, whatever ran before it in this process: the
// heap trimmed of what making the data and earlier runs left, then the work
// run once untimed.
template <typename Work>
void settle(Work once)
{
    malloc_trim(0);
    once();
}

void perItem(benchmark::State &state, qint64 items)
{
    state.counters["items"] = double(items);
}

void BM_Scale_Read(benchmark::State &state)
{
    const Sized &s = sized(int(state.range(0)));
    settle([&] { benchmark::DoNotOptimize(XtreamClient::readVod(fresh(s.answer))); });
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray b = fresh(s.answer);
        state.ResumeTiming();
        auto list = XtreamClient::readVod(std::move(b));
        if (!list || list->size() != state.range(0))
            state.SkipWithError("the answer did not read");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    perItem(state, state.range(0));
}

void BM_Scale_Save(benchmark::State &state)
{
    const Sized &s = sized(int(state.range(0)));
    settle([&] { s.catalog.save(s.path); });
    for (auto _ : state) {
        if (!s.catalog.save(s.path))
            state.SkipWithError("the catalog file was not written");
    }
    perItem(state, state.range(0));
}

void BM_Scale_Load(benchmark::State &state)
{
    const Sized &s = sized(int(state.range(0)));
    settle([&] { benchmark::DoNotOptimize(SectionCatalog::fromFile(s.file)); });
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray b = s.file;
        b.detach();
        state.ResumeTiming();
        auto c = SectionCatalog::fromFile(std::move(b));
        if (!c || c->movies.size() != state.range(0))
            state.SkipWithError("the catalog file did not read");
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
    perItem(state, state.range(0));
}

BENCHMARK(BM_ReadVod_Client)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadVod_QJsonDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CacheLoad_Client)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CacheLoad_QJsonDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Ingest, live_Client, &kClient, Section::Live)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Ingest, live_QJsonDocument, &kQt, Section::Live)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Ingest, movies_Client, &kClient, Section::Movies)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Ingest, movies_QJsonDocument, &kQt, Section::Movies)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Ingest, series_Client, &kClient, Section::Series)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_Ingest, series_QJsonDocument, &kQt, Section::Series)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_Scale_Read)->Arg(10'000)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Scale_Save)->Arg(10'000)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Scale_Load)->Arg(10'000)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- summary ----------------------------------------------------------------------

// The console report, keeping each run's seconds and counters for the summary.
class Reporter : public benchmark::ConsoleReporter
{
public:
    struct Result
    {
        double realSecs = 0;
        double cpuSecs = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            Result r;
            r.realSecs = run.real_accumulated_time / double(run.iterations);
            r.cpuSecs = run.cpu_accumulated_time / double(run.iterations);
            for (const auto &[name, counter] : run.counters)
                r.counters[name] = counter.value;
            // Keyed by the name without its "/min_time:…" and similar suffixes.
            std::string name = run.benchmark_name();
            if (const auto cut = name.find("/min_time:"); cut != std::string::npos)
                name.erase(cut);
            results[name] = r;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void summary(const Reporter &rep)
{
    const auto pair = [&](const std::string &label, const std::string &client, const std::string &qt) {
        const auto c = rep.results.find(client);
        const auto q = rep.results.find(qt);
        if (c == rep.results.end() || q == rep.results.end())
            return;
        std::printf("%-18s client %7.3f s (cpu %7.3f s)   QJsonDocument %7.3f s (cpu %7.3f s)   %5.1fx faster\n",
                    label.c_str(), c->second.realSecs, c->second.cpuSecs, q->second.realSecs, q->second.cpuSecs,
                    q->second.cpuSecs / c->second.cpuSecs);
    };
    std::printf("\nsummary (seconds per run, one thread)\n");
    pair("read 100k movies", "BM_ReadVod_Client", "BM_ReadVod_QJsonDocument");
    {
        const auto c = rep.results.find("BM_ReadVod_Client");
        const auto q = rep.results.find("BM_ReadVod_QJsonDocument");
        if (c != rep.results.end() && q != rep.results.end()) {
            const double x = q->second.cpuSecs / c->second.cpuSecs;
            std::printf("read 100k movies: %.1fx QJsonDocument in this run (goal >= 7x): %s\n", x,
                        x >= 7 ? "met" : "MISSED");
        }
    }
    pair("cache load (3)", "BM_CacheLoad_Client", "BM_CacheLoad_QJsonDocument");
    for (const char *s : {"live", "movies", "series"})
        pair(std::string("ingest ") + s, std::string("BM_Ingest/") + s + "_Client",
             std::string("BM_Ingest/") + s + "_QJsonDocument");
    std::printf("\ncost per movie by list size (processor microseconds; goal: 400k at most 1.3x 10k)\n");
    for (const char *work : {"Read", "Save", "Load"}) {
        std::map<int, double> us;
        for (int n : {10'000, 100'000, 400'000}) {
            const auto it = rep.results.find(std::string("BM_Scale_") + work + "/" + std::to_string(n));
            if (it != rep.results.end())
                us[n] = it->second.cpuSecs * 1e6 / n;
        }
        if (us.size() != 3)
            continue;
        const double ratio = us[400'000] / us[10'000];
        std::printf("%-5s 10k %.3f  100k %.3f  400k %.3f   400k/100k %.2fx   400k/10k %.2fx: %s\n", work,
                    us[10'000], us[100'000], us[400'000], us[400'000] / us[100'000], ratio,
                    ratio <= 1.3 ? "met" : "MISSED");
    }
    const auto c = rep.results.find("BM_CacheLoad_Client");
    const auto q = rep.results.find("BM_CacheLoad_QJsonDocument");
    if (c != rep.results.end() && q != rep.results.end()) {
        const bool fast = c->second.cpuSecs <= 0.5 && q->second.cpuSecs >= 3 * c->second.cpuSecs;
        const bool small = c->second.counters.at("held_x_files") <= 2.0;
        std::printf("cache load goals (at most 0.5 s, 3x faster than QJsonDocument; at most 2x the files): %s, %s\n",
                    fast ? "time met" : "time MISSED", small ? "memory met" : "memory MISSED");
    }
    for (const char *who : {"Client", "QJsonDocument"}) {
        const auto it = rep.results.find(std::string("BM_CacheLoad_") + who);
        if (it == rep.results.end())
            continue;
        const auto &k = it->second.counters;
        std::printf("cache load memory, %-13s: catalogs hold %.1f MB = %.2fx their files (%.1f MB); peak +%.1f MB\n",
                    who, k.at("held_MB"), k.at("held_x_files"), k.at("files_MB"), k.at("peak_added_MB"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    account(); // made once, outside every measure
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary(reporter);
    benchmark::Shutdown();
    delete g_account; // and its folder of files (hundreds of megabytes)
    return 0;
}
