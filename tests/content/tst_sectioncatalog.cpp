#include "iptvcatalog.h"
#include "jsondoc.h"
#include "prefs.h"
#include "savedaccount.h"
#include "sectioncatalog.h"
#include "storage.h"
#include "textarena.h"
#include "xtreamclient.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <malloc.h>
#include <simdjson.h>
#include <sys/mman.h>
#include <unistd.h>
#include <sys/resource.h>

namespace {

// A catalog whose lists are larger than the slices a file is read in, with
// texts that repeat (category ids, ratings, extensions, years) and texts of
// their own (names, addresses, plots), some of them empty or not ASCII.
SectionCatalog bigCatalog()
{
    SectionCatalog c;
    for (int i = 0; i < 40; ++i)
        c.categories.append({QString::number(1000 + i), QStringLiteral("Categoría %1").arg(i)});
    for (int i = 0; i < 15000; ++i) {
        const QString cat = QString::number(1000 + i % 40);
        c.live.append({i + 1, i + 1, QStringLiteral("Canal %1 ñ").arg(i), QStringLiteral("http://img.example/live/%1.png").arg(i),
                       cat, i % 5 ? QStringLiteral("canal%1.es").arg(i) : QString(), i % 3 == 0});
        c.series.append({i + 1, QStringLiteral("Serie «%1»").arg(i), QStringLiteral("http://img.example/s/%1.jpg").arg(i), cat,
                         QString::number(i % 10), i % 7 ? QStringLiteral("Una historia\n \"%1\" 🎬").arg(i) : QString(),
                         QString::number(1990 + i % 30), i % 4 ? std::optional<qint64>(1600000000 + i) : std::nullopt});
    }
    for (int i = 0; i < 30000; ++i)
        c.movies.append({1000000 + i, QStringLiteral("Película %1").arg(i),
                         i % 9 ? QStringLiteral("http://img.example/vod/%1.jpg").arg(i) : QString(),
                         QString::number(1000 + i % 40), QStringLiteral("%1.%2").arg(i % 10).arg(i % 7), i % 2 ? "mkv" : "mp4",
                         1600000000 + i});
    c.updated = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    return c;
}

// The heap's bytes in use and the text chunks alive.
size_t heldBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd + size_t(TextArena::liveChunks()) * TextArena::kChunkBytes;
}

QByteArray lists(const SectionCatalog &c)
{
    QByteArray out;
    out += "\"categories\":";
    Category::writeList(out, c.categories);
    out += ",\"live\":";
    LiveChannel::writeList(out, c.live);
    out += ",\"movies\":";
    VodItem::writeList(out, c.movies);
    out += ",\"series\":";
    SeriesItem::writeList(out, c.series);
    return out;
}


// Bytes whose last one lies right before a page that cannot be read, with
// `frontRoom` bytes of free space before the first: what removing leading
// bytes leaves, with nothing after the data. Reading past the end faults.
// The array is never freed (its memory is not the allocator's).
QByteArray *guardedBytes(const QByteArray &content, qsizetype frontRoom)
{
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const qsizetype header = sizeof(QArrayData);
    const qsizetype pages = (header + frontRoom + content.size() + page - 1) / page;
    auto *base = static_cast<char *>(
        mmap(nullptr, size_t((pages + 1) * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base == MAP_FAILED || mprotect(base + pages * page, size_t(page), PROT_NONE) != 0)
        qFatal("cannot map a guarded buffer");
    auto *d = reinterpret_cast<QTypedArrayData<char> *>(base);
    d->ref_.storeRelaxed(1);
    d->flags = {};
    d->alloc = pages * page - header;
    char *begin = base + pages * page - content.size();
    memcpy(begin, content.constData(), size_t(content.size()));
    auto *bytes = new QByteArray(QByteArray::DataPointer(d, begin, content.size()));
    if (bytes->data_ptr().freeSpaceAtEnd() != 0 || bytes->data_ptr().freeSpaceAtBegin() < frontRoom)
        qFatal("guarded buffer laid out wrongly");
    return bytes;
}
} // namespace

class TestSectionCatalog : public QObject
{
    Q_OBJECT
private slots:
    void fileRoundTrip()
    {
        SectionCatalog c;
        c.categories = {{"1", "Acción \"HD\""}, {"2", "Niños/Kids"}};
        VodItem m;
        m.id = 7;
        m.name = "Película ñ \\ \n";
        m.icon = "http://img.example/a.jpg";
        m.categoryId = "1";
        m.rating = "7.5";
        m.ext = "mkv";
        m.added = 1700000000;
        c.movies = {m};
        c.updated = QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC);
        const auto back = SectionCatalog::fromFile(c.toFile());
        QVERIFY(back);
        QCOMPARE(back->categories, c.categories);
        QCOMPARE(back->movies, c.movies);
        QVERIFY(back->live.isEmpty() && back->series.isEmpty());
        QCOMPARE(back->updated->toMSecsSinceEpoch(), c.updated->toMSecsSinceEpoch());
    }

    // A file as it has always been written loads, and is written back byte
    // for byte: addresses with and without folders, not ASCII, with escapes.
    void fileWrittenBackUnchanged()
    {
        const QByteArray file = QByteArrayLiteral(
            R"({"categories":[{"id":"1","name":"Cine"}],)"
            R"("live":[{"id":1,"num":2,"name":"Uno","icon":"http://img.example/live/1.png","categoryId":"1","epgId":"uno.es","hasArchive":true},)"
            R"({"id":2,"num":0,"name":"Dos","icon":"","categoryId":"","epgId":"","hasArchive":false}],)"
            R"("movies":[{"id":3,"name":"Película","icon":"http://img.example/películas/carátula \"1\"\\x\n\u0001 😀.jpg","categoryId":"1","rating":"7.5","ext":"mkv","added":5},)"
            R"({"id":4,"name":"B","icon":"logo.png","categoryId":"1","rating":"","ext":"mp4","added":0},)"
            R"({"id":5,"name":"C","icon":"http://img.example/live/","categoryId":"1","rating":"","ext":"mp4","added":0}],)"
            "\"series\":[{\"id\":6,\"name\":\"S \\\"1\\\"\",\"cover\":\"https://c.example/s/6-cover.jpg\",\"categoryId\":\"2\","
            "\"rating\":\"8\",\"plot\":\"Línea\\n\\tdos \\\\ \\u001f 🎬\",\"year\":\"2015\",\"added\":7},"
            R"({"id":7,"name":"T","cover":"/","categoryId":"","rating":"","plot":"","year":""}],"updated":800000000.250})");
        const auto loaded = SectionCatalog::fromFile(file);
        QVERIFY(loaded);
        QCOMPARE(loaded->movies.at(0).icon.toString(),
                 QStringLiteral("http://img.example/películas/carátula \"1\"\\x\n\x01 😀.jpg"));
        QCOMPARE(loaded->movies.at(1).icon.toString(), QStringLiteral("logo.png"));
        QCOMPARE(loaded->series.at(1).cover.toString(), QStringLiteral("/"));
        QCOMPARE(loaded->toFile(), file);
    }

    void fileReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hasDate");
        const QByteArray arrays = R"("categories":[],"live":[],"movies":[],"series":[])";
        QTest::newRow("no date") << "{" + arrays + "}" << true << false;
        QTest::newRow("null date") << "{" + arrays + R"(,"updated":null})" << true << false;
        QTest::newRow("integer date") << "{" + arrays + R"(,"updated":700000000})" << true << true;
        QTest::newRow("last date kept") << "{" + arrays + R"(,"updated":252423993599.999})" << true << true;
        QTest::newRow("first date kept") << "{" + arrays + R"(,"updated":-254380607999})" << true << true;
        QTest::newRow("date beyond year 9999") << "{" + arrays + R"(,"updated":252423993600})" << false << false;
        QTest::newRow("unknown key") << "{" + arrays + R"(,"extra":{"x":1}})" << true << false;
        QTest::newRow("date as text") << "{" + arrays + R"(,"updated":"7"})" << false << false;
        QTest::newRow("missing array") << QByteArray(R"({"categories":[],"live":[],"movies":[]})") << false << false;
        QTest::newRow("bad element") << QByteArray(R"({"categories":[{"id":1,"name":"x"}],"live":[],"movies":[],"series":[]})") << false << false;
        QTest::newRow("not json") << QByteArray("{\"categories\":[") << false << false;
        QTest::newRow("array at top") << QByteArray("[]") << false << false;
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF{" + arrays + R"(,"updated":700000000})" << true << true;
        QTest::newRow("byte order mark, whole reading")
            << "\xEF\xBB\xBF{" + arrays + R"(,"extra":1,"extra":2})" << true << false;
        // One mark only, and only where the file begins.
        QTest::newRow("two byte order marks")
            << "\xEF\xBB\xBF\xEF\xBB\xBF{" + arrays + R"(,"updated":700000000})" << false << false;
        QTest::newRow("two byte order marks, whole reading")
            << "\xEF\xBB\xBF\xEF\xBB\xBF{" + arrays + R"(,"extra":1,"extra":2})" << false << false;
        QTest::newRow("byte order mark before the date")
            << "{" + arrays + ",\"updated\":\xEF\xBB\xBF" "12.5}" << false << false;
        QTest::newRow("byte order mark before the date, whole reading")
            << "{" + arrays + ",\"extra\":1,\"extra\":2,\"updated\":\xEF\xBB\xBF" "12.5}" << false << false;
        QTest::newRow("byte order mark before a list")
            << QByteArray("{\"categories\":\xEF\xBB\xBF[],\"live\":[],\"movies\":[],\"series\":[]}") << false << false;
    }
    void fileReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(bool, hasDate);
        const auto c = SectionCatalog::fromFile(json);
        QCOMPARE(c.has_value(), ok);
        if (c)
            QCOMPARE(c->updated.has_value(), hasDate);
    }

    // Saving writes the file's text piece by piece as it is made: the same
    // bytes as the text made whole, for a file of many pieces too.
    void saveWritesTheFileText_data()
    {
        QTest::addColumn<SectionCatalog>("catalog");
        QTest::newRow("empty, undated") << SectionCatalog();
        SectionCatalog small;
        small.categories = {{"1", "Acción \"HD\""}};
        small.live = {{5, 1, "Uno", "http://img.example/live/1.png", "1", "uno.es", true}};
        small.updated = QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC);
        QTest::newRow("small") << small;
        QTest::newRow("many pieces, every list") << bigCatalog();
    }
    void saveWritesTheFileText()
    {
        QFETCH(SectionCatalog, catalog);
        QTemporaryDir dir;
        const QString path = dir.filePath("catalog.json");
        QVERIFY(Storage::writeAtomic(path, "old"));
        QVERIFY(catalog.save(path));
        const QByteArray written = Storage::readFile(path).value_or("");
        QCOMPARE(written, catalog.toFile());
        QCOMPARE(SectionCatalog::fromFile(written), std::optional<SectionCatalog>(catalog));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"catalog.json"});
        QVERIFY(!catalog.save(dir.filePath("missing/catalog.json")));
    }

    // A save that cannot write its whole file, here past the largest file the
    // process may write (as when the disk fills up midway), says so and
    // leaves the old file as it was and no other.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("catalog.json");
        SectionCatalog old;
        old.categories = {{"1", "Cine"}};
        QVERIFY(old.save(path));
        const SectionCatalog big = bigCatalog();
        QVERIFY(big.toFile().size() > 4 * 1024 * 1024);

        struct rlimit was {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto oldSignal = signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        struct rlimit limit = was;
        limit.rlim_cur = 1024 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = big.save(path);
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, oldSignal);

        QVERIFY(!saved);
        QCOMPARE(Storage::readFile(path).value_or(""), old.toFile());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"catalog.json"});
        QVERIFY(big.save(path));
        QCOMPARE(SectionCatalog::fromFile(Storage::readFile(path).value_or("")), std::optional<SectionCatalog>(big));
    }

    // Large files are read list by list and slice by slice; every shape the
    // whole-document reading takes must still read the same, and every fault
    // must still fail the whole file.
    void largeFileReading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("lastMovieName"); // when not as made
        const SectionCatalog c = bigCatalog();
        const QByteArray file = c.toFile();
        const auto edited = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray f = file;
            const qsizetype at = f.indexOf(from);
            if (at < 0)
                qFatal("no such text in the file");
            return f.replace(at, from.size(), to);
        };
        const QByteArray updated = "\"updated\":" + QByteArray::number(ReferenceDate::toSeconds(*c.updated), 'f', 3);
        QByteArray reordered = "{" + updated + ",\n \"series\" : ";
        SeriesItem::writeList(reordered, c.series);
        reordered += ",\"movies\":";
        VodItem::writeList(reordered, c.movies);
        reordered += " ,\"live\":\t";
        LiveChannel::writeList(reordered, c.live);
        reordered += ",\"categories\":";
        Category::writeList(reordered, c.categories);
        reordered += "}\n";
        const QString tricky = QStringLiteral("P}],{\"x\":1},{\"a\":[]}]}");
        QByteArray trickyFile = file;
        trickyFile.replace("\"Película 29999\"", "\"P}],{\\\"x\\\":1},{\\\"a\\\":[]}]}\"");

        QTest::newRow("as written") << file << true << true << QString();
        QTest::newRow("after a byte order mark") << "\xEF\xBB\xBF" + file << true << true << QString();
        QTest::newRow("lists reordered, blanks") << reordered << true << true << QString();
        QTest::newRow("pretty, keys sorted") << QJsonDocument::fromJson(file).toJson(QJsonDocument::Indented) << true
                                             << true << QString();
        QTest::newRow("array ends and separators inside texts") << trickyFile << true << true << tricky;
        QTest::newRow("no date") << "{" + lists(c) + "}" << true << false << QString();
        QTest::newRow("repeated list, first one counts")
            << "{" + lists(c) + ",\"movies\":[{\"id\":1}]}" << true << false << QString();
        QTest::newRow("bad element deep in the movies") << edited("{\"id\":1029000,", "{\"id\":\"1029000\",") << false
                                                        << false << QString();
        QTest::newRow("element not an object") << edited("{\"id\":1029000,", "7,{\"id\":1029000,") << false << false
                                               << QString();
        QTest::newRow("missing field in the last series")
            << edited("\"year\":\"2019\",\"added\":1600014999", "\"added\":1600014999") << false << false << QString();
        QTest::newRow("missing array") << edited(",\"live\":[", ",\"channels\":[") << false << false << QString();
        QTest::newRow("list not an array") << "{" + lists(c).replace("\"series\":[", "\"series\":{\"a\":[") + "}}"
                                           << false << false << QString();
        QTest::newRow("cut short") << file.left(file.size() - 1000) << false << false << QString();
        QTest::newRow("trailing text") << file + "x" << false << false << QString();
    }
    void largeFileReading()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(bool, dated);
        QFETCH(QString, lastMovieName);
        // As read from disk: no room after the last byte.
        const QByteArray exact(file.constData(), file.size());
        QCOMPARE(exact.capacity(), exact.size());
        const auto back = SectionCatalog::fromFile(exact);
        QCOMPARE(back.has_value(), ok);
        if (!ok)
            return;
        SectionCatalog expected = bigCatalog();
        if (!lastMovieName.isEmpty())
            expected.movies.last().name = lastMovieName;
        QCOMPARE(back->categories, expected.categories);
        QCOMPARE(back->live, expected.live);
        QCOMPARE(back->movies, expected.movies);
        QCOMPARE(back->series, expected.series);
        QCOMPARE(back->updated.has_value(), dated);
    }

    // A loaded list holds one text per repeated value across all of it, not
    // one per slice of the file, and keeps no room beyond its records.
    void loadedListsShareTextsAcrossSlices()
    {
        const auto loaded = SectionCatalog::fromFile(bigCatalog().toFile());
        QVERIFY(loaded);
        const QList<VodItem> &movies = loaded->movies;
        QCOMPARE(movies.at(29960).categoryId, movies.at(0).categoryId);
        QVERIFY(movies.at(29960).categoryId.sharesWith(movies.at(0).categoryId));
        QVERIFY(movies.at(29998).ext.sharesWith(movies.at(0).ext));
        QVERIFY(loaded->series.at(14970).year.sharesWith(loaded->series.at(0).year));
        QCOMPARE(movies.capacity(), movies.size());
        QCOMPARE(loaded->live.capacity(), loaded->live.size());
        QCOMPARE(loaded->series.capacity(), loaded->series.size());
    }

    // The texts of a loaded record share memory with other records; each
    // must still behave as a value of its own and outlive its catalog.
    void loadedTextsAreIndependent()
    {
        auto loaded = SectionCatalog::fromFile(bigCatalog().toFile());
        QVERIFY(loaded);
        QString icon = loaded->movies[1].icon.toString();
        CompactText ext = loaded->movies[1].ext;
        loaded->movies[1].name = loaded->movies[1].name.toString().replace(0, 1, QStringLiteral("p"));
        QCOMPARE(loaded->movies[1].name, QStringLiteral("película 1"));
        QCOMPARE(loaded->movies[3].name, QStringLiteral("Película 3"));
        QCOMPARE(loaded->movies[1].icon.toString(), QStringLiteral("http://img.example/vod/1.jpg"));
        ext = "webm";
        QCOMPARE(loaded->movies[3].ext, QStringLiteral("mkv"));
        QCOMPARE(loaded->movies[1].ext, QStringLiteral("mkv"));

        CompactText plot = loaded->series[1].plot;
        const CompactText year = loaded->series[1].year;
        loaded.reset();
        QCOMPARE(icon, QStringLiteral("http://img.example/vod/1.jpg"));
        QCOMPARE(plot.toString(), QStringLiteral("Una historia\n \"1\" 🎬"));
        QCOMPARE(year.toString(), QStringLiteral("1991"));
    }

    // A list read from a file or a server's answer costs its records and the
    // bytes of their own texts, and little more: a text is not a heap block
    // of its own (a header, the allocator's word and its rounding would take
    // about as much again as a name).
    void readListsKeepTextsCompactly_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("catalog file") << true;
        QTest::newRow("server answers") << false;
    }
    void readListsKeepTextsCompactly()
    {
        QFETCH(bool, fromFile);
        const SectionCatalog source = bigCatalog();
        const QByteArray file = source.toFile(); // kept: the reading's own copy comes and goes
        const IptvCatalog server(CatalogSize{15000, 30000, 15000, 40}, 1, QStringLiteral("http://127.0.0.1:1"));
        const QByteArray liveAnswer = server.liveStreams();
        const QByteArray vodAnswer = server.vodStreams();
        const QByteArray seriesAnswer = server.seriesList();

        const size_t before = heldBytes();
        std::optional<SectionCatalog> read;
        if (fromFile) {
            read = SectionCatalog::fromFile(file);
        } else {
            read.emplace();
            read->live = *XtreamClient::readLive(liveAnswer);
            read->movies = *XtreamClient::readVod(vodAnswer);
            read->series = *XtreamClient::readSeries(seriesAnswer);
        }
        QVERIFY(read);
        const size_t held = heldBytes() - before;

        // The least any form could take: the records and the bytes of the
        // texts that are theirs alone (names, epg ids, plots, the end of
        // each picture address); shared texts count nothing.
        size_t floor = 0;
        size_t texts = 0;
        const auto own = [&](size_t bytes) {
            floor += bytes;
            texts += bytes ? 1 : 0;
        };
        const auto rest = [](const PictureAddress &a) {
            const QByteArray utf8 = a.toUtf8();
            return size_t(utf8.size() - utf8.lastIndexOf('/') - 1);
        };
        for (const LiveChannel &c : read->live) {
            floor += sizeof(LiveChannel);
            own(c.name.utf8().size()), own(c.epgId.utf8().size()), own(rest(c.icon));
        }
        for (const VodItem &m : read->movies) {
            floor += sizeof(VodItem);
            own(m.name.utf8().size()), own(rest(m.icon));
        }
        for (const SeriesItem &s : read->series) {
            floor += sizeof(SeriesItem);
            own(s.name.utf8().size()), own(s.plot.utf8().size()), own(rest(s.cover));
        }
        QVERIFY(texts > 20000);
        // A few bytes a text (its length, the room that keeps it at an even
        // address, a picture's folder), a part-filled chunk a list, and what
        // the allocator keeps in its per-thread caches.
        const size_t allowed = floor + 4 * texts + 3 * TextArena::kChunkBytes + 512 * 1024;
        if (held > allowed)
            QFAIL(qPrintable(QStringLiteral("%1 bytes held for %2 texts: %3 a text above the least")
                                 .arg(held).arg(texts).arg(double(held - floor) / double(texts), 0, 'f', 1)));
    }

    // The slice reader lets the parser read past a slice only where the
    // buffer has room after its data; free space at the front is none.
    void slicesOfAnArrayWithRoomOnlyAtTheFront()
    {
        const QByteArray content = "{\"movies\":[{\"name\":\"Pel\u00edcula con un nombre largo\"},"
                                   "{\"name\":\"Otra\"}]}";
        QByteArray &body = *guardedBytes(content, 4096);
        qsizetype close = -1;
        QStringList names;
        const auto result = JsonDoc::forEachSliceAt(body, content.indexOf('['), close,
                                                    [&](simdjson::dom::element arr, qsizetype, bool) {
                                                        for (simdjson::dom::element e : arr.get_array())
                                                            names << QString::fromUtf8(std::string_view(e["name"]).data(),
                                                                                       qsizetype(std::string_view(e["name"]).size()));
                                                        return true;
                                                    });
        QCOMPARE(result, JsonDoc::SliceResult::read);
        QCOMPARE(close, content.lastIndexOf(']'));
        QCOMPARE(names, QStringList({QString::fromUtf8("Pel\u00edcula con un nombre largo"), "Otra"}));
    }

    void autoUpdateMode()
    {
        QTemporaryDir dir;
        Prefs prefs(dir.filePath("p.ini"));
        QCOMPARE(AutoUpdate::mode(prefs), AutoUpdate::Mode::Day);
        for (auto [text, mode] : {std::pair{"week", AutoUpdate::Mode::Week}, {"manual", AutoUpdate::Mode::Manual},
                                  {"day", AutoUpdate::Mode::Day}, {"hourly", AutoUpdate::Mode::Day}}) {
            prefs.setString("lum.autoupd", text);
            QCOMPARE(AutoUpdate::mode(prefs), mode);
        }
        AutoUpdate::setMode(prefs, AutoUpdate::Mode::Week);
        QCOMPARE(prefs.string("lum.autoupd", ""), QString("week"));
    }
};

QTEST_GUILESS_MAIN(TestSectionCatalog)
#include "tst_sectioncatalog.moc"
