/*
 * Feeds hand-written and generated JSON to the static readers of XtreamClient and compares the
 * records they return, with no server or network involved. The checks climb from single field
 * values through catalog lists, programme entries and details to the account check. Large lists
 * are read in two ways, slice by slice from the raw bytes and as one parsed tree, and both must
 * give the same records. JsonDoc and ListBuilder, on which that reading rests, are also tested
 * directly, and one test carries an expiry date through the account store and back.
 */
#include "accountstore.h"
#include "iptvcatalog.h"
#include "listbuilder.h"
#include "localvault.h"
#include "prefs.h"
#include "xtreamclient.h"

#include <QTemporaryDir>
#include <QtTest>
#include <simdjson.h>

namespace {

// Ends the whole run on JSON that does not parse, since that is a mistake in the test and not a
// result to compare. Callers that use the tree in more than one expression keep the returned
// JsonDoc in a variable.
JsonDoc doc(const QByteArray &json)
{
    auto d = JsonDoc::parse(json);
    if (!d)
        qFatal("test JSON does not parse");
    return *d;
}

// value() throws if the root is not an object, so this is only for documents that are wrapped in
// braces, as readers() does.
simdjson::dom::object obj(const JsonDoc &d)
{
    return d.root().get_object().value();
}

QByteArray b64(const QString &text)
{
    return text.toUtf8().toBase64();
}

} // namespace

// Holds no state between tests, so the functions and their rows can run in any order or alone.
class TestXtreamReaders : public QObject
{
    Q_OBJECT

private slots:
    // ---- field readers ----------------------------------------------------------

    void readers_data()
    {
        QTest::addColumn<QByteArray>("value"); // JSON under the key "v"; empty: no key
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<QString>("asText");

        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("number 42") << QByteArray("42") << qint64(42) << "42";
        // The fraction is cut off towards zero on both sides: 42.9 gives 42 and -42.9 gives -42,
        // where rounding down would give -43.
        QTest::newRow("number 42.9") << QByteArray("42.9") << qint64(42) << "42.9";
        QTest::newRow("number -42.9") << QByteArray("-42.9") << qint64(-42) << "-42.9";
        // The text of a number is made from its value and not from its spelling in the JSON, so
        // 12.0 becomes "12". Texts, further down, keep their spelling.
        QTest::newRow("number 12.0") << QByteArray("12.0") << qint64(12) << "12";
        QTest::newRow("number 1e30") << QByteArray("1e30") << qint64(0) << "1e+30";
        // This is 2^64 - 1, which fits an unsigned 64-bit integer but not qint64. The integer
        // reading falls back to 0, while the text keeps every digit.
        QTest::newRow("number beyond 64 bits") << QByteArray("18446744073709551615") << qint64(0)
                                               << "18446744073709551615";
        // Too wide even for an unsigned 64-bit integer, so digits are lost: the nearest double is
        // exactly 1e20, and that is what the text shows.
        QTest::newRow("number of twenty nines") << QByteArray("99999999999999999999") << qint64(0) << "1e+20";
        // Beyond the range of a double too. The document must still parse; only this value is
        // lost, as 0 and an empty text.
        QTest::newRow("number 1e400") << QByteArray("1e400") << qint64(0) << "";
        QTest::newRow("text 42") << QByteArray("\"42\"") << qint64(42) << "42";
        QTest::newRow("text 42.9") << QByteArray("\"42.9\"") << qint64(42) << "42.9";
        QTest::newRow("text -7") << QByteArray("\"-7\"") << qint64(-7) << "-7";
        QTest::newRow("text +7") << QByteArray("\"+7\"") << qint64(7) << "+7";
        // Exponents are accepted in texts as well, and the result is cut to an integer only after
        // the power is applied: -4.2e1 in the next row gives -42.
        QTest::newRow("text 1e3") << QByteArray("\"1e3\"") << qint64(1000) << "1e3";
        QTest::newRow("text -4.2e1") << QByteArray("\"-4.2e1\"") << qint64(-42) << "-4.2e1";
        // The two limits must be read as integers. Going through a double would round the largest
        // value up to 2^63, which no longer fits qint64.
        QTest::newRow("text max") << QByteArray("\"9223372036854775807\"") << max << "9223372036854775807";
        QTest::newRow("text min") << QByteArray("\"-9223372036854775808\"") << min << "-9223372036854775808";
        QTest::newRow("text twenty nines") << QByteArray("\"99999999999999999999\"") << qint64(0)
                                           << "99999999999999999999";
        QTest::newRow("text 1e30") << QByteArray("\"1e30\"") << qint64(0) << "1e30";
        QTest::newRow("text empty") << QByteArray("\"\"") << qint64(0) << "";
        QTest::newRow("text word") << QByteArray("\"abc\"") << qint64(0) << "abc";
        // Blanks are not trimmed for the integer reading: a text counts as a number only if all of
        // it is one. The text reading hands the blank on.
        QTest::newRow("text leading blank") << QByteArray("\" 42\"") << qint64(0) << " 42";
        QTest::newRow("text trailing blank") << QByteArray("\"42 \"") << qint64(0) << "42 ";
        QTest::newRow("text hex") << QByteArray("\"0x10\"") << qint64(0) << "0x10";
        QTest::newRow("text inf") << QByteArray("\"inf\"") << qint64(0) << "inf";
        QTest::newRow("text non-ASCII") << QByteArray("\"ñandú\"") << qint64(0) << "ñandú";
        // Booleans read as 1 and 0 in both forms, which lets a flag be sent as true, 1 or "1" with
        // the same outcome.
        QTest::newRow("true") << QByteArray("true") << qint64(1) << "1";
        QTest::newRow("false") << QByteArray("false") << qint64(0) << "0";
        QTest::newRow("null") << QByteArray("null") << qint64(0) << "";
        QTest::newRow("list") << QByteArray("[1]") << qint64(0) << "";
        QTest::newRow("object") << QByteArray("{\"a\":1}") << qint64(0) << "";
        QTest::newRow("missing") << QByteArray() << qint64(0) << "";
    }

    void readers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, asInt);
        QFETCH(QString, asText);
        // An empty value stands for a missing key: the document then holds only "w", and looking
        // up "v" finds nothing.
        const JsonDoc d = doc(value.isEmpty() ? QByteArray("{\"w\":1}") : "{\"v\":" + value + "}");
        QCOMPARE(XtreamClient::integer(obj(d), "v"), asInt);
        QCOMPARE(XtreamClient::str(obj(d), "v"), asText);
    }

    // ---- catalog lists ----------------------------------------------------------

    // A list answer of the wrong shape is a failure, never an empty catalog.
    void listShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");      // -1: failure
        QTest::addColumn<int>("categories"); // categories drop nothing

        QTest::newRow("empty list") << QByteArray("[]") << 0 << 0;
        QTest::newRow("account-check object") << QByteArray(R"({"user_info":{"auth":0}})") << -1 << -1;
        QTest::newRow("error object") << QByteArray(R"({"error":"Forbidden"})") << -1 << -1;
        QTest::newRow("text") << QByteArray(R"("nothing")") << -1 << -1;
        QTest::newRow("null") << QByteArray("null") << -1 << -1;
        // One element of the wrong kind fails the list even after two good entries; the records
        // already read are not returned.
        QTest::newRow("third element a text") << QByteArray(R"([{"stream_id":1},{"stream_id":2},"x"])") << -1 << -1;
        // Both entries lack a usable stream_id. A list that had entries but kept none is a
        // failure, unlike "[]", which is a valid empty list. Categories keep both, so they count
        // 2.
        QTest::newRow("every entry dropped") << QByteArray(R"([{"stream_id":0},{"name":"x"}])") << -1 << 2;
        QTest::newRow("some dropped") << QByteArray(R"([{"stream_id":0},{"stream_id":3}])") << 1 << 2;
    }

    void listShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        QFETCH(int, categories);
        const JsonDoc d = doc(json);
        // Live and film entries are both identified by stream_id, so one table of bodies serves
        // the two parsers.
        const auto live = XtreamClient::parseLive(d.root());
        const auto vod = XtreamClient::parseVod(d.root());
        QCOMPARE(live ? int(live->size()) : -1, count);
        QCOMPARE(vod ? int(vod->size()) : -1, count);
        const auto cats = XtreamClient::parseCategories(d.root());
        QCOMPARE(cats ? int(cats->size()) : -1, categories);
    }

    void parseLive_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<qint64>("id"); // 0: dropped
        QTest::addColumn<bool>("archive");

        QTest::newRow("id as text") << QByteArray(R"({"stream_id":"12"})") << qint64(12) << false;
        QTest::newRow("id text 0") << QByteArray(R"({"stream_id":"0"})") << qint64(0) << false;
        // An id must be above zero; a negative one is dropped just like 0 or a missing one.
        QTest::newRow("id text -3") << QByteArray(R"({"stream_id":"-3"})") << qint64(0) << false;
        QTest::newRow("id missing") << QByteArray(R"({"name":"x"})") << qint64(0) << false;
        QTest::newRow("archive 1") << QByteArray(R"({"stream_id":5,"tv_archive":1})") << qint64(5) << true;
        QTest::newRow("archive text 1") << QByteArray(R"({"stream_id":5,"tv_archive":"1"})") << qint64(5) << true;
        QTest::newRow("archive true") << QByteArray(R"({"stream_id":5,"tv_archive":true})") << qint64(5) << true;
        // The flag is the integer reading compared with exactly 1: 1.5 is cut to 1 and counts,
        // while 2 in the next row does not.
        QTest::newRow("archive 1.5") << QByteArray(R"({"stream_id":5,"tv_archive":1.5})") << qint64(5) << true;
        QTest::newRow("archive 2") << QByteArray(R"({"stream_id":5,"tv_archive":2})") << qint64(5) << false;
        QTest::newRow("archive text 0") << QByteArray(R"({"stream_id":5,"tv_archive":"0"})") << qint64(5) << false;
    }

    void parseLive()
    {
        QFETCH(QByteArray, entry);
        QFETCH(qint64, id);
        QFETCH(bool, archive);
        // A kept neighbour, so that dropping the entry leaves a readable list.
        const JsonDoc d = doc("[" + entry + R"(,{"stream_id":999}])");
        const auto list = XtreamClient::parseLive(d.root());
        QVERIFY(list);
        // Only the neighbour may be left. Without it a dropped entry would empty the list, and
        // parseLive() would report a failure instead.
        if (id == 0) {
            QCOMPARE(list->size(), 1);
            return;
        }
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->first().id, id);
        QCOMPARE(list->first().hasArchive, archive);
    }

    void parseFields()
    {
        const JsonDoc live = doc(R"([{"num":"4","name":"ES | Canal","stream_id":7,"stream_icon":"http:\/\/img\/a.png",
            "epg_channel_id":null,"category_id":null,"tv_archive":0}])");
        // The text "4" becomes the number 4, the escaped slashes are undone, and the null values
        // of epg_channel_id and category_id become empty texts.
        QCOMPARE(XtreamClient::parseLive(live.root())->first(),
                 (LiveChannel{7, 4, "ES | Canal", "http://img/a.png", "", "", false}));

        const JsonDoc vod = doc(R"([
            {"stream_id":"1","name":"Ni\u00f1o","stream_icon":"","category_id":12,"rating":7.3,
             "container_extension":"","added":"1690000000"},
            {"stream_id":2,"name":"B","category_id":"3","rating":"","container_extension":"mkv","added":1.5},
            {"stream_id":3,"name":"C","rating":null},
            {"stream_id":4,"name":2024,"stream_icon":"http:\/\/img\/d.png"}])");
        const auto movies = *XtreamClient::parseVod(vod.root());
        // A name sent as the number 2024 is read as text. The missing container_extension becomes
        // "mp4" and the missing date 0.
        QCOMPARE(movies.at(3), (VodItem{4, "2024", "http://img/d.png", "", "", "mp4", 0}));
        QCOMPARE(movies.at(0), (VodItem{1, "Niño", "", "12", "7.3", "mp4", 1690000000}));
        // A given extension is kept, and the date 1.5 is cut to 1. In the record before it an
        // empty extension had become "mp4", just like a missing one.
        QCOMPARE(movies.at(1), (VodItem{2, "B", "", "3", "", "mkv", 1}));
        QCOMPARE(movies.at(2).ext, QString("mp4"));

        const JsonDoc series = doc(R"([
            {"series_id":1,"name":"A","releaseDate":"","release_date":"2015-03-01","last_modified":"1600000000"},
            {"series_id":2,"name":"B","releaseDate":"15"},
            {"series_id":3,"releaseDate":"e\u0301t\u00e9 2020"},
            {"series_id":4,"cover":"c","category_id":"9","rating":8,"plot":"p","releaseDate":2019}])");
        const auto ss = *XtreamClient::parseSeries(series.root());
        // The year is the first four characters of releaseDate. That key is empty in this entry,
        // so release_date is used instead: "2015-03-01" gives "2015".
        QCOMPARE(ss.at(0).year, QString("2015"));
        QCOMPARE(ss.at(0).added, std::optional<qint64>(1600000000));
        QCOMPARE(ss.at(1).year, QString("15"));
        QCOMPARE(ss.at(1).added, std::optional<qint64>(0)); // always present after reading
        // The cut counts visible characters, so an accent stays with its letter. Cutting after
        // four code units would lose the final blank, because the first letter takes two of them.
        QCOMPARE(ss.at(2).year, QString::fromUtf8("e\u0301té ")); // four characters, five code units
        // A releaseDate sent as the number 2019 works like a text, and the missing name becomes
        // empty without dropping the entry.
        QCOMPARE(ss.at(3), (SeriesItem{4, "", "c", "9", "8", "p", "2019", 0}));

        const JsonDoc cats = doc(R"([{"category_id":5,"category_name":"Acci\u00f3n"},{}])");
        // The empty object stays in the list as a category with two empty texts.
        QCOMPARE(*XtreamClient::parseCategories(cats.root()), (QList<Category>{{"5", "Acción"}, {"", ""}}));
    }

    // Values that repeat down a list are made once and shared by its records,
    // whether the server writes them as texts or as numbers, and each still
    // reads as its own text form: values of different kinds never meet, even
    // with the same bits (1.0 is the integer 4607182418800017408 read as a
    // double).
    void repeatedValuesShareOneText()
    {
        QByteArray body = "[";
        const QList<QByteArray> values{"7.5",  "7.50", "\"7.5\"", "12",   "\"12\"",
                                       "true", "1",    "1.0",      "4607182418800017408"};
        // Writes the nine values twice in the same order, so record i and record i + 9 come from
        // the same JSON.
        for (int copy = 0; copy < 2; ++copy) {
            for (const QByteArray &v : values)
                body += R"({"stream_id":1,"name":"n","rating":)" + v + R"(,"category_id":)" + v
                        + R"(,"container_extension":)" + v + "},";
        }
        body.chop(1);
        body += "]";
        // One text for each value above. The number 7.50 prints as "7.5" and 1.0 as "1", while the
        // last value keeps its digits although its bits equal those of 1.0.
        const QStringList texts{"7.5", "7.5", "7.5", "12", "12", "1", "1", "1", "4607182418800017408"};
        const auto sliced = XtreamClient::readVod(body);
        const auto whole = XtreamClient::parseVod(doc(body).root());
        // The same demands hold for both ways of reading: sharing must work across the list
        // whether it arrives as bytes or as a parsed tree.
        for (const auto &list : {sliced, whole}) {
            QVERIFY(list);
            QCOMPARE(list->size(), 2 * values.size());
            for (qsizetype i = 0; i < values.size(); ++i) {
                const VodItem &a = list->at(i);
                const VodItem &b = list->at(i + values.size());
                QCOMPARE(a.rating, texts.at(i));
                QCOMPARE(a.categoryId, texts.at(i));
                QCOMPARE(a.ext, texts.at(i));
                QCOMPARE(b, a);
                QVERIFY(b.rating.sharesWith(a.rating));
                // Sharing also crosses fields: rating and category_id of one record hold the same
                // JSON value and so use one text.
                QVERIFY(a.categoryId.sharesWith(a.rating));
            }
        }
    }

    // A list is built where it is handed over: the room its reservation left
    // is given back without moving the records, and it may grow past it.
    void listBuiltInPlace()
    {
        ListBuilder<VodItem> builder;
        builder.reserve(1000);
        // The address is kept to show later that take() did not move the records. It stays good
        // during the loop because 600 records fit in the reserved 1000.
        const VodItem *first = &builder.append();
        for (int i = 1; i < 600; ++i)
            builder.append().id = i;
        QList<VodItem> list = builder.take();
        QCOMPARE(list.size(), 600);
        // The capacity falls from 1000 to 600 while the first record keeps its address, as the
        // next comparison shows.
        QCOMPARE(list.capacity(), 600);
        QCOMPARE(list.constData(), first);
        QCOMPARE(list.last().id, 599);
        QCOMPARE(builder.size(), 0);
        list.append(VodItem{7}); // an ordinary list from there on
        QCOMPARE(list.last().id, 7);

        // A builder can be used again after take(). Here 5000 records outgrow a reservation of 2,
        // so the storage has to grow on the way.
        builder.reserve(2);
        for (int i = 0; i < 5000; ++i)
            builder.append(VodItem{i, QString::number(i)});
        // Removes the record numbered 4999, which leaves 4999 records, the last of them named
        // "4998".
        builder.removeLast();
        const QList<VodItem> grown = builder.take();
        QCOMPARE(grown.size(), 4999);
        QCOMPARE(grown.capacity(), 4999);
        QCOMPARE(grown.last().name, QStringLiteral("4998"));
        QVERIFY(builder.take().isEmpty());
    }

    // ---- reading a list slice by slice -------------------------------------------

    void slices_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result"); // JsonDoc::SliceResult
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("slices");

        const int read = int(JsonDoc::SliceResult::read);
        const int unreadable = int(JsonDoc::SliceResult::unreadable);
        QTest::newRow("one slice per element") << QByteArray("[{\"a\":1},{\"a\":2} ,\n {\"a\":[3]}]") << read << 3 << 3;
        QTest::newRow("blanks around") << QByteArray(" \n[{\"a\":1},{\"b\":{}}]\r\n") << read << 2 << 2;
        // An empty list still makes one call, with an empty array, so that progress reaches 1.0.
        QTest::newRow("empty") << QByteArray(" [ ] ") << read << 0 << 1;
        QTest::newRow("scalars: no separator") << QByteArray("[1,2,3]") << read << 3 << 1;
        // The text "x},{y" looks like the border between two elements. A cut there splits the
        // string, so the reading must report unreadable and leave the body to whole parsing.
        QTest::newRow("separator inside a string") << QByteArray(R"([{"s":"x},{y"},{"a":2}])") << unreadable << 0 << 0;
        // The inner list holds the same border one level down; cutting there leaves neither side a
        // complete element.
        QTest::newRow("separator one level down") << QByteArray(R"([{"a":[{"b":1},{"c":2}]},{"a":3}])") << unreadable << 0 << 0;
        // Slicing refuses a number this wide although JsonDoc::parse() takes it, so the caller
        // needs a second, whole reading for such a body.
        QTest::newRow("number beyond 64 bits") << QByteArray(R"([{"a":99999999999999999999},{"a":1}])") << unreadable << 0 << 0;
        QTest::newRow("object") << QByteArray(R"({"a":[{"b":1},{"c":2}]})") << unreadable << 0 << 0;
        QTest::newRow("cut short") << QByteArray(R"([{"a":1},{"a":2})") << unreadable << 0 << 0;
        // The first element is fine and is handed over before the second one fails. A caller must
        // therefore discard what it collected when the result is unreadable.
        QTest::newRow("broken element") << QByteArray(R"([{"a":1},{"a":}])") << unreadable << 1 << 1;
    }

    void slices()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(int, elements);
        QFETCH(int, slices);
        // Built from pointer and size to force a real copy. A plain copy would share its storage
        // with body, and changes made in place could then show in both and hide a missing
        // restoration.
        QByteArray bytes(body.constData(), body.size()); // its own copy: it is changed while read
        int seen = 0, calls = 0;
        double lastDone = 0;
        // With 1 as the last argument the first row gets a call for each element. The callback
        // returns true to go on to the next slice.
        const auto r = JsonDoc::forEachSlice(bytes, [&](const simdjson::dom::array &arr, double done) {
            ++calls;
            seen += int(arr.size());
            // Progress must rise with every call and stay within 1.0. The inner lambda is needed
            // because QVERIFY returns without a value, while this callback has to return a bool.
            [&] { QVERIFY(done > lastDone && done <= 1.0); }();
            lastDone = done;
            return true;
        }, 1);
        QCOMPARE(int(r), result);
        // The counts bind only a complete reading, since an unreadable body may have delivered
        // some slices before it failed.
        if (r == JsonDoc::SliceResult::read) {
            QCOMPARE(seen, elements);
            QCOMPARE(calls, slices);
            QCOMPARE(lastDone, 1.0);
        }
        // Checked for every result: the bytes must be put back after a failed reading too, because
        // the whole reading may follow on the same bytes.
        QCOMPARE(bytes, body); // restored
    }

    // The sliced reading of a large answer gives what a whole reading gives, in
    // each server's way of writing; an answer slicing cannot take is read whole.
    void slicedReadingMatchesWhole_data()
    {
        QTest::addColumn<bool>("escapeUnicode");
        QTest::addColumn<bool>("escapeSlashes");
        QTest::newRow("PHP defaults") << true << true;
        QTest::newRow("UTF-8, escaped slashes") << false << true;
        QTest::newRow("plain") << false << false;
    }

    void slicedReadingMatchesWhole()
    {
        QFETCH(bool, escapeUnicode);
        QFETCH(bool, escapeSlashes);
        CatalogStyle style;
        style.escapeUnicode = escapeUnicode;
        style.escapeSlashes = escapeSlashes;
        // Built with fixed arguments, so every row reads the same catalog and differs only in how
        // its texts are escaped.
        const IptvCatalog cat({9000, 15000, 4000, 20}, 7, "http://127.0.0.1:1", style);

        const QByteArray vod = cat.vodStreams(); // about 5 MB: many slices
        QVERIFY(vod.size() > 4 * 1024 * 1024);
        const auto sliced = XtreamClient::readVod(vod);
        QVERIFY(sliced);
        QCOMPARE(sliced->size(), 15000);
        // Compares all 15000 records field by field with those of the whole reading, which serves
        // as the reference.
        QCOMPARE(*sliced, *XtreamClient::parseVod(doc(vod).root()));
        QCOMPARE(sliced->capacity(), sliced->size()); // sized from its first slice, no room kept

        const QByteArray live = cat.liveStreams();
        QCOMPARE(*XtreamClient::readLive(live), *XtreamClient::parseLive(doc(live).root()));
        const QByteArray series = cat.seriesList();
        QCOMPARE(*XtreamClient::readSeries(series), *XtreamClient::parseSeries(doc(series).root()));

        // A value out of every 64-bit range: slicing gives up, the whole reading takes it.
        QByteArray odd = vod;
        // The pattern is 8 bytes long and ends with the comma, so it matches the number 1 and not
        // the start of 10 or 100.
        odd.replace(odd.indexOf("\"num\":1,"), 8, "\"num\":99999999999999999999,");
        QCOMPARE(XtreamClient::readVod(odd)->size(), 15000);
        // An element that is not an object fails the list, sliced or not.
        QByteArray scalar = vod;
        // Inserted before the last byte, the closing bracket, so the list ends in ,7] and the
        // stray element is met only after all the good ones.
        scalar.insert(scalar.size() - 1, ",7");
        QVERIFY(!XtreamClient::readVod(scalar));
    }

    // ---- short EPG ---------------------------------------------------------------

    void shortEPG()
    {
        const QString title = QStringLiteral("Noticias · ñ");
        const JsonDoc d = doc(R"({"epg_listings":[
            {"title":")" + b64(title) + R"(","start_timestamp":"1700000000","stop_timestamp":1700001800},
            {"title":"Hola Mun","start_timestamp":1700001800,"stop_timestamp":"1700003600"},
            {"title":"/w==","start_timestamp":1700003600,"stop_timestamp":1700005400},
            {"title":"QUJD\n","start_timestamp":1700003600,"stop_timestamp":1700005400},
            {"title":"x","start_timestamp":1700005400,"stop_timestamp":0},
            {"title":"y","stop_timestamp":1700005400}]})");
        const QList<EpgEntry> a = XtreamClient::readShortEPG(d.root());
        // Four of the six listings are kept. The fifth has a stop of 0 and the sixth no start, and
        // an entry needs both times. Times may be numbers or texts.
        QCOMPARE(a.size(), 4);
        QCOMPARE(a.at(0).title, title);
        QCOMPARE(a.at(0).start, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        QCOMPARE(a.at(0).end, QDateTime::fromSecsSinceEpoch(1700001800, Qt::UTC));
        QCOMPARE(a.at(1).title, QString("Hola Mun"));   // a blank: not base64
        // Decoding would give the single byte 0xFF, which no UTF-8 text can contain, so the title
        // is kept as it was sent.
        QCOMPARE(a.at(2).title, QString("/w=="));       // base64, but not UTF-8
        // Without the line break, QUJD would decode to "ABC".
        QCOMPARE(a.at(3).title, QString("QUJD\n"));     // no line breaks in strict base64

        // Each reading makes fresh entries.
        const QList<EpgEntry> b = XtreamClient::readShortEPG(d.root());
        QCOMPARE(b.at(0).title, a.at(0).title);
        // The titles are equal but the entries are not, so comparing entries takes in more than
        // what the server sent.
        QVERIFY(a.at(0) != b.at(0));

        QVERIFY(XtreamClient::readShortEPG(doc("[]").root()).isEmpty());
        // One listing that is not an object empties the whole answer, as with the catalog lists;
        // here the outcome is an empty list and not a failure.
        QVERIFY(XtreamClient::readShortEPG(doc(R"({"epg_listings":[{"title":"x"},3]})").root()).isEmpty());
        QVERIFY(XtreamClient::readShortEPG(doc(R"({"epg_listings":null})").root()).isEmpty());
    }

    // ---- details -----------------------------------------------------------------

    void vodDetail()
    {
        const VodDetail d = XtreamClient::readVodDetail(doc(R"({"info":{"plot":"","description":"D",
            "genre":"Drama","duration":"01:52:00","releasedate":"","release_date":"2012-05-03","rating":7.5,
            "movie_image":"","cover_big":"http:\/\/c"}})").root());
        // An empty value counts as missing, so the second key is tried: description for plot,
        // release_date for releasedate and cover_big for movie_image.
        QCOMPARE(d.plot, QString("D"));
        QCOMPARE(d.genre, QString("Drama"));
        QCOMPARE(d.duration, QString("01:52:00"));
        QCOMPARE(d.year, QString("2012"));
        QCOMPARE(d.rating, QString("7.5"));
        QCOMPARE(d.image, QString("http://c"));
        QVERIFY(d.audios.isEmpty());

        const VodDetail own = XtreamClient::readVodDetail(
            doc(R"({"info":{"plot":"P","description":"D","movie_image":"m","cover_big":"c","releasedate":"1999"}})").root());
        // With both keys filled the first one wins: plot over description and movie_image over
        // cover_big.
        QCOMPARE(own.plot, QString("P"));
        QCOMPARE(own.image, QString("m"));
        QCOMPARE(own.year, QString("1999"));

        // An "info" sent as a list instead of an object reads as no details at all, not as an
        // error.
        QVERIFY(XtreamClient::readVodDetail(doc(R"({"info":[],"movie_data":[]})").root()).isEmpty());
        QVERIFY(XtreamClient::readVodDetail(doc("[]").root()).isEmpty());
    }

    void seriesEpisodes_data()
    {
        QTest::addColumn<QByteArray>("episodes");
        QTest::addColumn<QString>("expected"); // season:id,id;season:id... in order

        // Seasons come out in ascending order whatever the order of the keys in the answer.
        QTest::newRow("keys out of order") << QByteArray(R"({"2":[{"id":21,"episode_num":1}],"1":[{"id":11,"episode_num":1}]})")
                                           << "1:11;2:21";
        // The key gives no season number, so episode 1 lands in season 1, while episode 2 follows
        // its own "season" and opens season 3.
        QTest::newRow("key not a number") << QByteArray(R"({"S1":[{"id":1},{"id":2,"season":3}]})") << "1:1;3:2";
        QTest::newRow("own season wins") << QByteArray(R"({"1":[{"id":5,"season":"2"}]})") << "2:5";
        // Lists carry no keys, so the position counts as the season, starting from 1.
        QTest::newRow("list of lists") << QByteArray(R"([[{"id":1}],[{"id":2},{"id":3}]])") << "1:1;2:2,3";
        // An outer element that is not a list makes all of "episodes" unusable, including the good
        // season before it.
        QTest::newRow("outer list with a non-list") << QByteArray(R"([[{"id":1}],{"id":2}])") << "";
        // Here the damage stays within one season: season 1 is lost together with its valid
        // episode 1, and season 2 is kept.
        QTest::newRow("non-object in a season") << QByteArray(R"({"1":[{"id":1},2],"2":[{"id":3}]})") << "2:3";
        QTest::newRow("sorted by number") << QByteArray(R"({"1":[{"id":3,"episode_num":3},{"id":1,"episode_num":"1"},{"id":2,"episode_num":2}]})")
                                          << "1:1,2,3";
        // Episode 7 has no number and counts as 0, like episode 6. The two keep the order of the
        // answer and stand before episode 5, whose number is 1.
        QTest::newRow("equal numbers keep order, 0 first") << QByteArray(R"({"1":[{"id":5,"episode_num":1},{"id":7},{"id":6,"episode_num":0}]})")
                                                           << "1:7,6,5";
        // Season 1 loses its only episode and so does not appear at all; ids of "0" are dropped as
        // well.
        QTest::newRow("without id dropped") << QByteArray(R"({"1":[{"episode_num":1}],"2":[{"id":"0"},{"id":"9"}]})") << "2:9";
        QTest::newRow("text") << QByteArray(R"("none")") << "";
        QTest::newRow("null") << QByteArray("null") << "";
    }

    void seriesEpisodes()
    {
        QFETCH(QByteArray, episodes);
        QFETCH(QString, expected);
        const SeriesDetail d = XtreamClient::readSeriesDetail(
            doc(R"({"info":{"name":"x","plot":"P"},"episodes":)" + episodes + "}").root());
        QStringList parts;
        for (const qint64 season : d.seasons) {
            QStringList ids;
            for (const Episode &e : d.episodes.value(season)) {
                // Each episode carries the season it is filed under, also where that came from a
                // key, a position or its own field.
                QCOMPARE(e.season, season);
                ids << QString::number(e.id);
            }
            parts << QString::number(season) + ':' + ids.join(',');
        }
        QCOMPARE(parts.join(';'), expected);
        // The two must list the same seasons in the same order: none without episodes, and no
        // episodes under a season that is not listed.
        QCOMPARE(d.episodes.keys(), d.seasons);
        // Holds for every row: episodes that cannot be read do not cost the texts of the series.
        QCOMPARE(d.plot, QString("P"));
    }

    void seriesDetailFields()
    {
        const SeriesDetail d = XtreamClient::readSeriesDetail(doc(R"({"info":{"plot":"P","genre":"G",
            "rating":8,"cover":"c","releaseDate":"","release_date":"2015-03-01"},
            "episodes":{"1":[{"id":"11","episode_num":"2","title":"T","container_extension":"",
            "info":{"duration":"00:45:00","plot":"EP"}},{"id":12,"info":[]}]}})").root());
        QCOMPARE(d.year, QString("2015"));
        QCOMPARE(d.rating, QString("8"));
        // Episode 12 has no number, counts as 0 and moves ahead of 11. Its "info" is a list, so
        // duration and plot stay empty, and a missing or empty extension becomes "mp4".
        QCOMPARE(d.episodes.value(1),
                 (QList<Episode>{{12, 1, 0, "", "mp4", "", ""}, {11, 1, 2, "T", "mp4", "00:45:00", "EP"}}));

        // Without "info" the episodes still read; the texts stay empty.
        const SeriesDetail bare = XtreamClient::readSeriesDetail(doc(R"({"episodes":[[{"id":1}]]})").root());
        QCOMPARE(bare.seasons, QList<qint64>{1});
        QVERIFY(bare.plot.isEmpty() && bare.cover.isEmpty());

        // Texts but no usable episode: empty seasons, texts kept.
        const SeriesDetail noEpisodes =
            XtreamClient::readSeriesDetail(doc(R"({"info":{"plot":"P"},"episodes":[]})").root());
        QVERIFY(noEpisodes.seasons.isEmpty() && noEpisodes.episodes.isEmpty());
        QCOMPARE(noEpisodes.plot, QString("P"));

        // Detail with neither texts nor episodes counts as empty, whatever keys the answer
        // contains.
        QVERIFY(XtreamClient::readSeriesDetail(doc(R"({"seasons":[],"info":[],"episodes":[]})").root()).isEmpty());
        QVERIFY(XtreamClient::readSeriesDetail(doc("[]").root()).isEmpty());
    }

    // Servers whose scripts were saved with a byte order mark send one
    // before the JSON: every answer still reads, list or not.
    void answersAfterAByteOrderMark()
    {
        const QByteArray bom = "\xEF\xBB\xBF";
        const auto live = XtreamClient::readLive(bom + R"([{"stream_id":1,"name":"Uno"},{"stream_id":2}])");
        QVERIFY(live);
        QCOMPARE(live->size(), 2);
        QCOMPARE(live->at(0).name, QString("Uno"));
        // White space may stand between the mark and the list, and after the list.
        const auto cats = XtreamClient::readCategories(bom + "\n [{\"category_id\":\"4\",\"category_name\":\"A\"}]\n");
        QVERIFY(cats);
        QCOMPARE(cats->size(), 1);
        // Whole-document reading: the account check, and a list that does not slice.
        const auto check = JsonDoc::parse(bom + R"({"user_info":{"auth":1,"status":"Active"}})");
        QVERIFY(check);
        QVERIFY(XtreamClient::readLogin(check->root(), ServerInfo{"s1", "One", "127.0.0.1", "80"}, 0).ok());
        const auto vod = XtreamClient::readVod(bom + "[{\"stream_id\":3,\"name\":\"a],{\\\"b\"}]");
        QVERIFY(vod);
        QCOMPARE(vod->size(), 1);
        // A document may be a bare number after the mark, but the mark alone, in the next line, is
        // no document.
        QVERIFY(JsonDoc::parse(bom + "7"));
        QVERIFY(!JsonDoc::parse(bom));
        // One mark, and only where the answer begins.
        QVERIFY(!XtreamClient::readLive(bom + bom + R"([{"stream_id":1,"name":"Uno"}])"));
        QVERIFY(!XtreamClient::readVod(bom + bom + "[{\"stream_id\":3,\"name\":\"a],{\\\"b\"}]"));
        QVERIFY(!JsonDoc::parse(bom + bom + "7"));
        // parseExact() does not skip the mark. The next line shows that it is the mark and not the
        // bare number that it turns down.
        QVERIFY(!JsonDoc::parseExact(bom + "7"));
        QVERIFY(JsonDoc::parseExact("7"));
    }

    // ---- the account check ---------------------------------------------------------

    void accountCheck_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("error"); // -1: success
        QTest::addColumn<qint64>("exp"); // expected expiry, 0: none

        const int ok = -1;
        const int bad = int(XtreamError::badLogin);
        const int expired = int(XtreamError::expired);
        // now = 1,800,000,000 s
        QTest::newRow("auth text 1, Active") << QByteArray(R"({"user_info":{"auth":"1","status":"Active","exp_date":"1900000000"}})")
                                             << ok << qint64(1900000000);
        // The status is compared without regard to case: "active" passes like "Active".
        QTest::newRow("exp as number") << QByteArray(R"({"user_info":{"auth":1,"status":"active","exp_date":1900000000}})")
                                       << ok << qint64(1900000000);
        QTest::newRow("empty status") << QByteArray(R"({"user_info":{"auth":1,"status":""}})") << ok << qint64(0);
        QTest::newRow("no status, exp null") << QByteArray(R"({"user_info":{"auth":1,"exp_date":null}})") << ok << qint64(0);
        // An expiry of 0, as number or text, means no expiry date and not a date long past.
        QTest::newRow("exp 0") << QByteArray(R"({"user_info":{"auth":1,"exp_date":0}})") << ok << qint64(0);
        QTest::newRow("exp text 0") << QByteArray(R"({"user_info":{"auth":1,"exp_date":"0"}})") << ok << qint64(0);
        QTest::newRow("Banned") << QByteArray(R"({"user_info":{"auth":1,"status":"Banned"}})") << bad << qint64(0);
        QTest::newRow("Expired, future date") << QByteArray(R"({"user_info":{"auth":1,"status":"Expired","exp_date":"1900000000"}})")
                                              << expired << qint64(0);
        // 1,700,000,000 lies before the time set for the check, so the date expires an account
        // whose status is still active.
        QTest::newRow("active, past date") << QByteArray(R"({"user_info":{"auth":1,"status":"active","exp_date":"1700000000"}})")
                                           << expired << qint64(0);
        // A past date outranks the status: a banned account reads as expired here, but as badLogin
        // in the row without a date.
        QTest::newRow("banned, past date") << QByteArray(R"({"user_info":{"auth":1,"status":"Banned","exp_date":"1700000000"}})")
                                           << expired << qint64(0);
        // The auth flag is needed whatever the status says, and a missing flag counts as 0.
        QTest::newRow("auth 0") << QByteArray(R"({"user_info":{"auth":0,"status":"Active"}})") << bad << qint64(0);
        QTest::newRow("auth missing") << QByteArray(R"({"user_info":{"status":"Active"}})") << bad << qint64(0);
        QTest::newRow("empty object") << QByteArray("{}") << bad << qint64(0);
        QTest::newRow("list") << QByteArray("[]") << bad << qint64(0);
        QTest::newRow("user_info a list") << QByteArray(R"({"user_info":[]})") << bad << qint64(0);
    }

    void accountCheck()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, error);
        QFETCH(qint64, exp);
        const ServerInfo server{"s1", "One", "127.0.0.1", "80"};
        // The time is passed in milliseconds while exp_date is in seconds: 1,800,000,000,000 ms is
        // the 1,800,000,000 s the rows are built around.
        const auto r = XtreamClient::readLogin(doc(answer).root(), server, 1'800'000'000'000);
        QCOMPARE(r.ok() ? -1 : int(r.error()), error);
        if (!r.ok())
            return;
        QCOMPARE(r->server, server);
        QCOMPARE(r->expDate.has_value(), exp > 0);
        if (exp > 0)
            QCOMPARE(*r->expDate, QDateTime::fromSecsSinceEpoch(exp, Qt::UTC));
    }

    // The list is sized from its first slice; a first slice full of tiny
    // entries in front of one huge one must not reserve the estimate's
    // gigabytes, and the list handed back keeps no spare room.
    void listSizedFromItsFirstSliceKeepsNoSpareRoom()
    {
        QByteArray body = "[";
        // Each entry takes 3 bytes with its comma. At that rate the body of about 33 million bytes
        // would promise some 11 million entries, against the 650,001 it holds.
        for (int i = 0; i < 650'000; ++i)
            body += "{},";
        body += QByteArray("{\"category_id\":\"1\",\"category_name\":\"") + QByteArray(30 * 1024 * 1024, 'x') + "\"}]";
        // The body is moved in and not used again, so these 33 million bytes need not be copied
        // for the reading.
        const auto list = XtreamClient::readCategories(std::move(body));
        QVERIFY(list);
        QCOMPARE(list->size(), 650'001);
        QCOMPARE(list->last().name.size(), 30 * 1024 * 1024);
        // Leaves room for ordinary growth but not for the estimate: 650,001 + 40,625 + 64 allows a
        // capacity of 690,690.
        QVERIFY2(list->capacity() <= list->size() + list->size() / 16 + 64,
                 qPrintable(QString::number(list->capacity())));
    }

    // Whatever expiry an account check gives must survive being saved and read
    // again at the next start: one unreadable date would lose the whole list.
    void expiryOfACheckSurvivesARestart_data()
    {
        // Expiries past 253402300799, the last second of the year 9999 in UTC, must come back as
        // that second. Later years need five digits, which a date written with four cannot hold.
        QTest::addColumn<QByteArray>("expDate");
        QTest::addColumn<qint64>("exp");
        QTest::newRow("twelve nines") << QByteArray(R"("999999999999")") << qint64(253402300799);
        QTest::newRow("9.9e15") << QByteArray("9.9e15") << qint64(253402300799);
        // This many seconds cannot be turned into milliseconds within 64 bits, so the limit has to
        // apply before any such step.
        QTest::newRow("largest integer") << QByteArray("9223372036854775807") << qint64(253402300799);
        QTest::newRow("ordinary") << QByteArray(R"("1900000000")") << qint64(1900000000);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
    }
    void expiryOfACheckSurvivesARestart()
    {
        QFETCH(QByteArray, expDate);
        QFETCH(qint64, exp);
        const QByteArray answer = R"({"user_info":{"auth":1,"status":"Active","exp_date":)" + expDate + "}}";
        const auto r = XtreamClient::readLogin(doc(answer).root(), {"s1", "One", "127.0.0.1", "80"}, 1'800'000'000'000);
        QVERIFY(r.ok());

        QTemporaryDir tmp;
        // Each call stands for one run of the application: preferences, vault and store are built
        // anew over the same files, so the second call sees only what the first one wrote. The
        // store is declared last because it works on the other two and must be destroyed before
        // them.
        auto device = [&](auto &&body) {
            Prefs prefs(tmp.filePath("prefs.ini"));
            LocalVault vault(tmp.filePath("vault.dat"), "test-vault-label|", "spare-words",
                             [] { return QByteArray("machine"); });
            AccountStore store(prefs, vault, nullptr, tmp.path());
            body(store);
            // Writes the preferences out before the next call opens the same file.
            prefs.sync();
        };
        device([&](AccountStore &store) {
            // A second account without an expiry is saved first, to show that the date of "ana"
            // does not cost the rest of the list.
            store.upsert("old", "pw0", {"s1", "One", std::nullopt});
            store.upsert("ana", "pw", {"s1", "One", r->expDate});
        });
        device([&](AccountStore &store) {
            QCOMPARE(store.count(), 2);
            // The account saved last comes first in the list.
            const SavedAccount a = store.accounts().first();
            QCOMPARE(a.username, QString("ana"));
            QCOMPARE(a.expDate.has_value(), exp > 0);
            if (exp > 0)
                QCOMPARE(a.expDate->toSecsSinceEpoch(), exp);
        });
    }

    void accountInfoFields()
    {
        const auto r = XtreamClient::readLogin(
            doc(R"({"user_info":{"auth":1,"status":"ACTIVE","max_connections":"3"}})").root(), {}, 0);
        QVERIFY(r.ok());
        // The status is kept as the server wrote it, although the check itself ignores case. The
        // connection limit is read from a text as a number.
        QCOMPARE(r->status, QString("ACTIVE"));
        QCOMPARE(r->maxConnections, qint64(3));
    }
};

// Starts the tests with a core application only, since none of them needs a window. The generated
// moc code is included after it because the class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestXtreamReaders)
#include "tst_xtreamreaders.moc"
