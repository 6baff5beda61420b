// The sample operator as a program: its panel on a fixed port and its IPTV
// servers on the ports that follow, on 127.0.0.1, until it is stopped.
#include "appconfig.h"
#include "sampleoperator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Options are copied into SampleOperatorOptions and the servers are adjusted before start() opens
// a port. The exit code is 1 when a port cannot be opened, otherwise the event loop's own.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Lumora sample operator (loopback only)");
    p.addHelpOption();
    QCommandLineOption portOpt("port", "Panel port.", "port", "8787");
    QCommandLineOption iptvOpt("iptv-port", "First IPTV server port.", "port", "8788");
    QCommandLineOption speedOpt("speedtest-port", "Port of the stand-in speed-test page.", "port", "8786");
    QCommandLineOption serversOpt("servers", "Number of IPTV servers.", "n", "2");
    QCommandLineOption catalogOpt("catalog", "Catalog size of every IPTV server: normal or large "
                                             "(40,000 channels, 100,000 movies, 20,000 series).",
                                  "size", "normal");
    QCommandLineOption channelsOpt("channels", "Live channels per IPTV server.", "n");
    QCommandLineOption moviesOpt("movies", "Movies per IPTV server.", "n");
    QCommandLineOption seriesOpt("series", "Series per IPTV server.", "n");
    QCommandLineOption categoriesOpt("categories", "Categories per section of every IPTV server.", "n");
    QCommandLineOption oversizedOpt("oversized-lists", "Pad every channel, movie and series list answer with "
                                                       "blanks to this many bytes.",
                                    "bytes");
    QCommandLineOption markupOpt("markup", "Put this text (e.g. <b>) before every name and message the operator "
                                           "serves.",
                                 "text");
    QCommandLineOption chunkedOpt("chunked", "Send the channel, movie and series lists with Transfer-Encoding: "
                                             "chunked instead of a Content-Length.");
    QCommandLineOption cutOpt("cut-lists", "Cut every channel, movie and series list answer after this many "
                                           "bytes, so that downloads fail half-way.",
                              "bytes");
    // The default folder is fixed at build time by the LUMORA_MEDIA_DIR macro, so running without
    // --media depends on where the program was built.
    QCommandLineOption mediaOpt("media", "Folder of the streamed media (made by scripts/make-media).", "dir",
                                QStringLiteral(LUMORA_MEDIA_DIR));
    QCommandLineOption agentOpt("require-agent", "Refuse streams (403) to players whose User-Agent does not "
                                                 "begin with \"Lumora/\".");
    p.addOptions({portOpt, iptvOpt, speedOpt, serversOpt, catalogOpt, channelsOpt, moviesOpt, seriesOpt, chunkedOpt,
                  cutOpt, mediaOpt, agentOpt, categoriesOpt, oversizedOpt, markupOpt});
    // Ends the process itself for --help and for an unknown option, so the code below sees parsed
    // options.
    p.process(app);

    SampleOperatorOptions o;
    o.panelKey = AppConfig::fromBuild().panelKey;
    // Text that is not a number converts to 0, which asks for any free port. The same holds for
    // the two ports below.
    o.panelPort = quint16(p.value(portOpt).toUInt());
    o.firstIptvPort = quint16(p.value(iptvOpt).toUInt());
    o.speedTestPort = quint16(p.value(speedOpt).toUInt());
    // Keeps at least one server and at most eight: 0 or unreadable text gives 1, and 20 gives 8.
    // With the default first port, eight servers take 8788 to 8795.
    o.iptvServers = qBound(1, p.value(serversOpt).toInt(), 8);
    o.mediaDir = p.value(mediaOpt);
    o.markup = p.value(markupOpt);
    SampleOperator op(o);

    // Any value other than exactly "large" selects the default size. The single counts below then
    // replace parts of it, so --catalog large --movies 10 keeps the large channel and series
    // counts.
    CatalogSize size = p.value(catalogOpt) == QLatin1String("large") ? CatalogSize::large() : CatalogSize();
    // An absent option leaves the chosen catalog size alone, while a given one is clamped: -5
    // gives 0, and 2000000 gives 1000000. Unreadable text counts as 0.
    auto count = [&p](const QCommandLineOption &opt, int fallback) {
        return p.isSet(opt) ? qBound(0, p.value(opt).toInt(), 1'000'000) : fallback;
    };
    size.channels = count(channelsOpt, size.channels);
    size.movies = count(moviesOpt, size.movies);
    size.series = count(seriesOpt, size.series);
    // Channels, movies and series may be 0, but there is at least one category per section, so
    // --categories 0 gives 1.
    size.categories = qMax(1, count(categoriesOpt, size.categories));
    HttpFault cut;
    if (p.isSet(cutOpt))
        cut.cutAfter = qMax(0LL, p.value(cutOpt).toLongLong());
    // These settings must be in place before requests arrive, because a server makes its catalog
    // on first use.
    for (IptvServer *server : op.iptvServers()) {
        server->setCatalogSize(size);
        server->setChunkedLists(p.isSet(chunkedOpt));
        server->setRequireAppAgent(p.isSet(agentOpt));
        // The padding is limited to 4 GiB (4 × 2^30 = 4294967296 bytes), and a negative size
        // becomes 0, which leaves the lists as they are.
        if (p.isSet(oversizedOpt))
            server->setOversizedLists(qBound(0LL, p.value(oversizedOpt).toLongLong(), 4LL << 30));
        // The fault is tied to the three list actions, so the account check and the categories
        // still arrive whole and a client gets as far as loading lists.
        if (p.isSet(cutOpt))
            for (const char *action : {"get_live_streams", "get_vod_streams", "get_series"})
                server->setActionFault(QString::fromLatin1(action), cut);
    }
    // A printed port of 0 means that a request for any free port failed, since start() records the
    // port as it was asked for.
    if (!op.start()) {
        std::fprintf(stderr, "sample-operator: cannot listen on 127.0.0.1:%u (is it in use?)\n",
                     unsigned(op.failedPort().value_or(o.panelPort)));
        return 1;
    }
    std::printf("sample-operator: panel on %s, speed-test page on %s\n", qPrintable(op.panelBase()),
                qPrintable(op.speedTestUrl().toString()));
    // Output to a pipe is buffered in blocks, so without the flush a script waiting for this line
    // might not see it while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
