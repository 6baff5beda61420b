// Reading the largest list answer a server sends: 100,000 movies of
// get_vod_streams (about 33 MB, PHP-style "\/" escapes) into VodItem records,
// with the client's reader (simdjson) and, for comparison, with QJsonDocument
// doing the same tolerant work. Also the peak memory each adds while reading,
// as a multiple of the body.
//
//   bench_catalog [--benchmark_filter=...]
#include "iptvcatalog.h"
#include "xtreamclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

const QByteArray &body()
{
    static const QByteArray b = [] {
        CatalogStyle style;
        style.escapeSlashes = true;
        CatalogSize size;
        size.channels = 0;
        size.series = 0;
        size.movies = 100'000;
        size.categories = 60;
        return IptvCatalog(size, 1, QStringLiteral("http://127.0.0.1:8788"), style).vodStreams();
    }();
    return b;
}

// A private copy with room for the parser's padding, as the client's download
// buffer has it.
QByteArray freshBody()
{
    QByteArray b;
    b.reserve(body().size() + 64);
    b.append(body());
    return b;
}

// ---- the same reading on QJsonDocument --------------------------------------------

QString qtStr(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return {};
    }
}

qint64 qtInt(const QJsonValue &v)
{
    double d = 0;
    switch (v.type()) {
    case QJsonValue::Double: d = v.toDouble(); break;
    case QJsonValue::Bool: return v.toBool() ? 1 : 0;
    case QJsonValue::String: {
        const QString s = v.toString();
        bool ok = false;
        const qint64 i = s.toLongLong(&ok);
        if (ok)
            return i;
        d = s.toDouble(&ok);
        if (!ok)
            return 0;
        break;
    }
    default: return 0;
    }
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return 0;
    return qint64(d);
}

std::optional<QList<VodItem>> readVodQt(QByteArray bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    bytes = QByteArray();
    if (!doc.isArray())
        return std::nullopt;
    const QJsonArray arr = doc.array();
    QList<VodItem> out;
    out.reserve(arr.size());
    for (const QJsonValue &v : arr) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        const qint64 id = qtInt(o.value(QLatin1String("stream_id")));
        if (id <= 0)
            continue;
        QString ext = qtStr(o.value(QLatin1String("container_extension")));
        if (ext.isEmpty())
            ext = QStringLiteral("mp4");
        out.append(VodItem{id, qtStr(o.value(QLatin1String("name"))), qtStr(o.value(QLatin1String("stream_icon"))),
                           qtStr(o.value(QLatin1String("category_id"))), qtStr(o.value(QLatin1String("rating"))),
                           std::move(ext), qtInt(o.value(QLatin1String("added")))});
    }
    if (!arr.isEmpty() && out.isEmpty())
        return std::nullopt;
    return out;
}

// ---- peak memory ----------------------------------------------------------------------

qint64 statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field) + 1));
    return -1;
}

// The most the resident set grows while `read` turns a fresh body into
// records (the records included), in bytes; -1 when it cannot be measured.
template <typename Read>
qint64 peakAdded(Read read)
{
    QByteArray b = freshBody();
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
    const qint64 before = statusKb("VmRSS:");
    auto records = read(std::move(b));
    const qint64 peak = statusKb("VmHWM:");
    benchmark::DoNotOptimize(records);
    if (before < 0 || peak < 0)
        return -1;
    return (peak - before) * 1024;
}

template <typename Read>
void readBenchmark(benchmark::State &state, Read read)
{
    qint64 items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray b = freshBody();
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
    const qint64 added = peakAdded(read);
    state.counters["items"] = double(items);
    state.counters["body_MB"] = double(body().size()) / 1e6;
    state.counters["peak_added_MB"] = double(added) / 1e6;
    state.counters["peak_x_body"] = double(added) / double(body().size());
    state.SetBytesProcessed(int64_t(state.iterations()) * body().size());
}

void BM_ReadVod_Client(benchmark::State &state)
{
    readBenchmark(state, &XtreamClient::readVod);
}

void BM_ReadVod_QJsonDocument(benchmark::State &state)
{
    readBenchmark(state, &readVodQt);
}

// Each benchmark reads the whole answer once per iteration; the reports
// show seconds per read.
BENCHMARK(BM_ReadVod_Client)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadVod_QJsonDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
