// Writes the fuzz targets' seed inputs from the sample operator's generator:
//   fuzz_seeds <folder>   (one sub-folder per target)
// The stored seeds in fuzz/corpus/ were made with it; keep them few and small.
#include "appconfig.h"
#include "crypto.h"
#include "iptvcatalog.h"
#include "localvault.h"
#include "prefs.h"
#include "sampleoperator.h"
#include "savedaccount.h"
#include "sectioncatalog.h"
#include "xtreamclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Set once in main before the first put, which builds every seed path from it.
QString g_out;

// Writes one seed to <g_out>/<target>/<name>, making the folder when needed. A selector of 0 or
// more goes in front of the bytes, where FuzzInput takes it as `selector` and the remainder as
// `rest`; the default -1 adds nothing, for targets that read `whole`. A seed that cannot be
// written ends the program with status 1.
void put(const char *target, const QString &name, const QByteArray &bytes, int selector = -1)
{
    const QString dir = g_out + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    QByteArray data = bytes;
    if (selector >= 0)
        data.prepend(char(selector));
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write a seed\n");
        std::exit(1);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_out = QFile::decodeName(argv[1]);
    const CatalogSize size{3, 3, 2, 2};
    // A fixed time instead of the clock, so these seeds don't change with the day they are made.
    // It is the same moment that fuzz_config and fuzz_details hand to the code they call.
    const qint64 now = 1'800'000'000;

    // Two passes: style 0 has both flags off, style 1 both on. The style number also ends each
    // file name, so the second pass doesn't overwrite the first.
    for (int style = 0; style < 2; ++style) {
        CatalogStyle s;
        s.escapeUnicode = style == 1;
        s.episodesAsLists = style == 1;
        const IptvCatalog c(size, 7 + style, QStringLiteral("http://127.0.0.1/img"), s);
        const QString n = QString::number(style);
        // Selectors 0 to 3 must follow the cases of the switch in fuzz_lists: categories, live,
        // movies, series. Changing the order there sends these bodies to the wrong reader.
        put("fuzz_lists", "categories" + n, c.vodCategories(), 0);
        put("fuzz_lists", "live" + n, c.liveStreams(), 1);
        put("fuzz_lists", "movies" + n, c.vodStreams(), 2);
        put("fuzz_lists", "series" + n, c.seriesList(), 3);
        // From 240 up, fuzz_lists compares slices with a whole reading, using slices of 1 +
        // (selector - 240) * 4 bytes: 241 gives 5 bytes, 242 gives 9.
        put("fuzz_lists", "sliced" + n, c.vodStreams(), 241 + style);
        // fuzz_details picks its reader by selector % 4: 0 movie, 1 series, 2 short EPG, and 3 for
        // the two login answers further down.
        put("fuzz_details", "movie" + n, c.vodInfo(IptvCatalog::movieId(0)), 0);
        put("fuzz_details", "series" + n, c.seriesInfo(IptvCatalog::seriesId(0)), 1);
        put("fuzz_details", "epg" + n, c.shortEpg(IptvCatalog::channelId(0), 2, now), 2);

        // The catalog goes through the client's own readers, so the file holds records as the
        // program would have them. A list that does not read becomes an empty one and the run goes
        // on.
        SectionCatalog file;
        file.categories = XtreamClient::readCategories(c.vodCategories()).value_or(QList<Category>());
        file.live = XtreamClient::readLive(c.liveStreams()).value_or(QList<LiveChannel>());
        file.movies = XtreamClient::readVod(c.vodStreams()).value_or(QList<VodItem>());
        file.series = XtreamClient::readSeries(c.seriesList()).value_or(QList<SeriesItem>());
        // Only style 0 is given an update time; the other catalog keeps whatever a new
        // SectionCatalog starts with.
        if (style == 0)
            file.updated = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
        put("fuzz_catalogfile", "catalog" + n, file.toFile());
    }
    put("fuzz_details", "login", R"({"user_info":{"username":"demo","auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1"},"server_info":{"url":"127.0.0.1","port":"8788"}})", 3);
    // Unlike the first login, the expiry here is a JSON number far beyond the usual range, the
    // connection limit is null, and the user name and server_info are absent.
    put("fuzz_details", "login-far", R"({"user_info":{"auth":1,"status":"Active","exp_date":9.9e15,"max_connections":null}})", 3);

    SampleOperatorOptions o;
    // fuzz_config decrypts with the panel key of its own build, so both programs need the same
    // key; otherwise the sealed seed gets no further than decryption.
    o.panelKey = AppConfig::fromBuild().panelKey;
    SampleOperator op(o);
    if (!op.start())
        return 1;
    // An even selector sends the bytes through decryption first, an odd one straight to the JSON
    // decoder.
    put("fuzz_config", "sealed", op.configFile(), 0);
    put("fuzz_config", "plain", QJsonDocument(op.config()).toJson(QJsonDocument::Compact), 1);

    put("fuzz_panel", "hello", R"({"ok":true,"inbox":[{"id":7,"type":1,"text":"Hola","start":0,"end":0,"server":"s1","place":2}],"config_version":3})", 0);
    put("fuzz_panel", "expired", R"({"expired":true,"exp":1900000000,"plan":"Sample Server"})", 1);

    SavedAccount a;
    a.id = QUuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"));
    a.username = QStringLiteral("demo");
    a.serverId = QStringLiteral("s1");
    a.serverName = QStringLiteral("Sample Server 1");
    // The last second of the year 9999 in UTC, the latest date that still has a four-digit year.
    a.expDate = QDateTime::fromSecsSinceEpoch(253402300799, Qt::UTC);
    a.lastUsed = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    SavedAccount b = a;
    b.id = QUuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B"));
    b.username = QStringLiteral("ana");
    // One account with an expiry and one without, so the list covers both forms.
    b.expDate.reset();
    const QByteArray accounts = SavedAccount::listToJson({a, b});
    put("fuzz_accounts", "two", accounts);

    QTemporaryDir tmp;
    {
        // Label and machine id must equal those in fuzz_vault, since the key is derived from them;
        // with others the sealed seed would not open there.
        LocalVault vault(tmp.filePath("vault.dat"), QStringLiteral("fuzz-vault-label|"), QStringLiteral("fuzzy-words"),
                         [] { return QByteArray("machine"); });
        vault.update([](LocalVault::Map &m) {
            m.insert(QStringLiteral("device-id"), QStringLiteral("5F0C7E2A-1111-4000-8000-000000000001"));
            m.insert(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"), QStringLiteral("p+ss&word=1"));
        });
        QFile f(tmp.filePath("vault.dat"));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray sealed = f.readAll();
        put("fuzz_vault", "sealed", sealed, 0);
        // The same key as LocalVault derives: SHA-256 over the label followed by the machine id.
        // The opened bytes become the odd-selector seed, which fuzz_vault seals again before the
        // vault reads it.
        const auto plain = Crypto::open(Crypto::sha256("fuzz-vault-label|machine"), sealed);
        if (!plain)
            return 1;
        put("fuzz_vault", "plain", *plain, 1);
    }
    {
        // Values of every kind that fuzz_prefs reads: strings, an integer, a real, a boolean, a
        // JSON array and a JSON object.
        Prefs prefs(tmp.filePath("prefs.ini"));
        prefs.setString(QStringLiteral("lum.accounts"), QString::fromUtf8(accounts));
        prefs.setString(QStringLiteral("lum.autoupd"), QStringLiteral("week"));
        prefs.setInteger(QStringLiteral("lum.engine"), 1);
        prefs.setReal(QStringLiteral("lum.volume"), 0.35);
        prefs.setBool(QStringLiteral("lum.muted"), true);
        prefs.setJson(QStringLiteral("lum.seen"), QJsonArray{1, 2, 3});
        prefs.setJson(QStringLiteral("lum.favs"), QJsonObject{{QStringLiteral("s1_demo"), QJsonArray{"m:1"}}});
        // The file is read back right below, so the values must be on disk by then.
        prefs.sync();
        QFile f(tmp.filePath("prefs.ini"));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        put("fuzz_prefs", "prefs", f.readAll());
    }
    return 0;
}
