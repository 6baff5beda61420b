/*
 * Checks that CompactText and PictureAddress give back exactly the text they were made from,
 * whether it came from a QString, from UTF-8 bytes or through a TextArena. Each form is compared
 * by text, bytes, hash and JSON output with the plain QString. Other tests cover lifetime: copies
 * outlive the original, arena chunks are released with their last text, and threads share texts
 * and folders. The chunk and folder counters belong to the whole process, so tests compare them
 * with a value taken at their start, and the test that fills the folder table comes last.
 */
#include "compacttext.h"
#include "jsondoc.h"
#include "pictureaddress.h"
#include "textarena.h"

#include <QSet>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

namespace {

// The result points into b and copies nothing, so b must outlive it. A temporary passed in lives
// until the end of the full expression, which covers the calls below that read the view at once.
std::string_view view(const QByteArray &b)
{
    return std::string_view(b.constData(), size_t(b.size()));
}

// Gives the expected JSON: the other forms must write the same bytes as the plain QString does.
QByteArray jsonOf(const QString &text)
{
    QByteArray out;
    JsonOut::appendString(out, text);
    return out;
}

QByteArray jsonOf(const PictureAddress &a)
{
    QByteArray out;
    a.appendJson(out);
    return out;
}

} // namespace

class TestRecordTexts : public QObject
{
    Q_OBJECT

private slots:
    void compactTextKeepsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Canal 1 HD");
        QTest::newRow("accents") << QStringLiteral("Película «Niño»");
        QTest::newRow("astral") << QStringLiteral("🎬 東京物語");
        QTest::newRow("escapes") << QStringLiteral("a\"b\\c\n\t\x01\x7f");
        // The length is passed explicitly, since a conversion from the bare pointer would stop at
        // the null and keep just "a".
        QTest::newRow("a null inside") << QString(QStringLiteral("a\0b").constData(), 3);
    }
    void compactTextKeepsTheText()
    {
        QFETCH(QString, text);
        const CompactText t(text);
        const QByteArray utf8 = text.toUtf8();
        QCOMPARE(t.toString(), text);
        QCOMPARE(t.isEmpty(), text.isEmpty());
        // Compared with an explicit size, so that a null inside the text does not end the
        // comparison early.
        QCOMPARE(QByteArray(t.utf8().data(), qsizetype(t.utf8().size())), utf8);
        QVERIFY(t == CompactText::fromUtf8(view(utf8)));
        QVERIFY(t == text);
        // Equal values must hash alike under the same seed, whichever way they were made, or a
        // hash lookup would miss them.
        QCOMPARE(qHash(t, 3), qHash(CompactText::fromUtf8(view(utf8)), 3));
        QByteArray json;
        JsonOut::appendUtf8String(json, t.utf8(), {});
        QCOMPARE(json, jsonOf(text));

        // Copies share the text and outlive the original; a new value
        // leaves the copies as they were.
        auto *original = new CompactText(text);
        CompactText copy = *original;
        QVERIFY(copy.sharesWith(*original) && copy == *original);
        *original = CompactText("other");
        QCOMPARE(copy.toString(), text);
        delete original;
        QCOMPARE(copy.toString(), text);
        CompactText moved = std::move(copy);
        // Reading a moved-from value is deliberate here: the move must leave it empty, not merely
        // valid.
        QVERIFY(copy.isEmpty());
        QCOMPARE(moved.toString(), text);
    }

    // Copies made and dropped on many threads at once keep the count right.
    void compactTextSharedAcrossThreads()
    {
        const CompactText shared(QStringLiteral("compartido"));
        // The capture is by value, so each run holds a reference of its own. Every pass adds two
        // references and drops one through the assignment while b still needs the text; a lost
        // update of the count would free it too early or never.
        const auto churn = [shared] {
            for (int i = 0; i < 20000; ++i) {
                CompactText a = shared;
                CompactText b = a;
                a = CompactText();
                if (b != shared)
                    return false;
            }
            return true;
        };
        QList<QFuture<bool>> runs;
        for (int i = 0; i < 4; ++i)
            runs.append(QtConcurrent::run(churn));
        for (auto &r : runs)
            QVERIFY(r.result());
        QCOMPARE(shared.toString(), QStringLiteral("compartido"));
    }

    // Texts of a long list kept in its arena: the same text, whatever its
    // length (one or two bytes give it, and the longest go to a block of their own).
    void arenaTextsKeepTheirText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inArena");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one") << QStringLiteral("a") << true;
        // 127 is the largest number seven bits can hold, so this row and the next lie on either
        // side of that limit.
        QTest::newRow("127 bytes") << QString(127, QLatin1Char('x')) << true;
        QTest::newRow("128 bytes") << QString(128, QLatin1Char('y')) << true;
        QTest::newRow("accents") << QStringLiteral("Película «Niño» 🎬") << true;
        QTest::newRow("a null inside") << QString(QStringLiteral("a\0b").constData(), 3) << true;
        // An entry includes the bytes that give its length, so the longest text is kLargestEntry
        // less kMaxSizeBytes. The next row leaves no room for them and is kept outside the arena.
        // The letters are ASCII, so characters and bytes count the same.
        QTest::newRow("longest in the arena") << QString(int(TextArena::kLargestEntry - TextArena::kMaxSizeBytes), QLatin1Char('z')) << true;
        QTest::newRow("too long for it") << QString(int(TextArena::kLargestEntry), QLatin1Char('w')) << false;
    }
    void arenaTextsKeepTheirText()
    {
        QFETCH(QString, text);
        QFETCH(bool, inArena);
        const QByteArray utf8 = text.toUtf8();
        const qsizetype chunksBefore = TextArena::liveChunks();
        // Declared outside the block so that it outlives the arena and the other texts made there.
        CompactText kept;
        {
            TextArena arena;
            // Neighbours on both sides of the tested text show whether writing it damages an entry
            // next to it.
            const CompactText before = CompactText::fromUtf8("before", arena);
            const CompactText t = CompactText::fromUtf8(view(utf8), arena);
            const CompactText after = CompactText::fromUtf8("after", arena);
            QCOMPARE(t.inArena(), inArena);
            QCOMPARE(t.toString(), text);
            QCOMPARE(QByteArray(t.utf8().data(), qsizetype(t.utf8().size())), utf8);
            QVERIFY(t == CompactText::fromUtf8(view(utf8)));
            QCOMPARE(qHash(t, 3), qHash(CompactText(text), 3));
            QCOMPARE(before.toString(), QStringLiteral("before"));
            QCOMPARE(after.toString(), QStringLiteral("after"));
            kept = t;
            QVERIFY(kept.sharesWith(t));
        }
        // The text outlives its arena and the other texts of its chunk.
        QCOMPARE(kept.toString(), text);
        // A text in the arena keeps its chunk alive by itself. An empty or too long one holds no
        // chunk, so the chunk of "before" and "after" is already gone and the count is back at its
        // start.
        QCOMPARE(TextArena::liveChunks(), chunksBefore + (inArena ? 1 : 0));
        kept = CompactText();
        QCOMPARE(TextArena::liveChunks(), chunksBefore);
    }

    // A chunk goes back with the last text that points into it, whichever
    // thread drops it, however many copies were made and dropped meanwhile.
    void chunksGoBackWithTheirLastText()
    {
        const qsizetype chunksBefore = TextArena::liveChunks();
        QList<CompactText> texts;
        QList<PictureAddress> pictures;
        {
            TextArena arena;
            PictureAddress::Reader reader;
            for (int i = 0; i < 20000; ++i) {
                texts.append(CompactText::fromUtf8(view(QStringLiteral("Canal %1 HD").arg(i).toUtf8()), arena));
                pictures.append(reader.make(view(QStringLiteral("http://img.test/p/%1.png").arg(i).toUtf8()), &arena));
            }
        }
        // Counted once the arena and the reader are gone, so the chunks are held by the values in
        // the two lists alone.
        const qsizetype chunks = TextArena::liveChunks() - chunksBefore;
        // About 30 bytes an entry: several chunks, none of them half empty.
        QVERIFY(chunks >= 8);
        // Two lists of 20000 make 40000 entries; at 32 bytes each that is 1280000 bytes, divided
        // by the chunk size, plus one for the rounding.
        QVERIFY(chunks <= 20000 * 2 * 32 / qsizetype(TextArena::kChunkBytes) + 1);
        QVERIFY(pictures.at(5).inArena());
        PictureAddress copy = pictures.at(5);
        QVERIFY(copy.inArena());
        QCOMPARE(copy, pictures.at(5));

        const auto churn = [](QList<CompactText> part) {
            bool ok = true;
            for (const CompactText &t : part) {
                CompactText a = t;
                ok = ok && a == t && a.toString().startsWith(QStringLiteral("Canal "));
            }
            return ok;
        };
        QList<QFuture<bool>> runs;
        // The parts start at 0, 5000, 10000 and 15000 and so cover all the texts. Each run owns
        // its list, which lets texts be cleared while they work.
        for (int i = 0; i < 4; ++i)
            runs.append(QtConcurrent::run(churn, texts.mid(i * 5000, 5000)));
        CompactText last = texts.at(0);
        texts.clear(); // the runs still hold their parts
        for (auto &r : runs)
            QVERIFY(r.result());
        runs.clear();
        // A result can be ready before the pool has destroyed the task and the list it was given.
        // Without this wait, those texts could still hold chunks when they are counted.
        QThreadPool::globalInstance()->waitForDone(); // the runs' parts dropped
        pictures.clear();
        // Only the first chunk is left, held by the two values made in it.
        QCOMPARE(TextArena::liveChunks() - chunksBefore, 1);
        QCOMPARE(copy.toString(), QStringLiteral("http://img.test/p/5.png"));
        QCOMPARE(last.toString(), QStringLiteral("Canal 0 HD"));
        // Both values point into the same chunk, so both have to go before the count returns to
        // its start.
        copy = PictureAddress();
        last = CompactText();
        QCOMPARE(TextArena::liveChunks(), chunksBefore);
    }

    void keepsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("poster") << QStringLiteral("http://127.0.0.1:8788/images/vod/w600_and_h900/12345-poster.jpg");
        QTest::newRow("no folder") << QStringLiteral("logo.png");
        QTest::newRow("only a folder") << QStringLiteral("https://img.example/");
        QTest::newRow("a slash alone") << QStringLiteral("/");
        // The last slash is inside the query, so cutting the folder there splits "a/b"; the text
        // must still come back whole.
        QTest::newRow("query with a slash") << QStringLiteral("http://h/p.php?u=a/b&x=1");
        QTest::newRow("non-ASCII name") << QStringLiteral("http://h/carátula ñ 😀.jpg");
        QTest::newRow("non-ASCII folder") << QStringLiteral("http://h/películas/1.jpg");
        QTest::newRow("escapes") << QStringLiteral("http://h/\"q\"\\b\n\t\x01/x\x7f.jpg");
        QTest::newRow("long folder") << QStringLiteral("http://h/%1/x.jpg").arg(QString(600, QLatin1Char('a')));
        QTest::newRow("spaces") << QStringLiteral("   ");
    }
    void keepsTheText()
    {
        QFETCH(QString, text);
        const PictureAddress fromText(text);
        const QByteArray utf8 = text.toUtf8();
        const PictureAddress fromBytes = PictureAddress::fromUtf8(view(utf8));
        PictureAddress::Reader reader;
        const PictureAddress fromReader = reader.make(view(utf8));
        TextArena arena;
        const PictureAddress inArena = reader.make(view(utf8), &arena);
        // An empty address has no text to place, so it stays out of the arena even when one is
        // given.
        QCOMPARE(inArena.inArena(), !text.isEmpty());

        // All four ways of making the address must be interchangeable, in equality and hash as
        // well as in text.
        for (const PictureAddress *a : {&fromText, &fromBytes, &fromReader, &inArena}) {
            QCOMPARE(a->toString(), text);
            QCOMPARE(a->toUtf8(), utf8);
            QCOMPARE(a->isEmpty(), text.isEmpty());
            // The catalog file holds exactly what the text itself writes.
            QCOMPARE(jsonOf(*a), jsonOf(text));
            QVERIFY(*a == fromText);
            QCOMPARE(qHash(*a, 7), qHash(fromText, 7));
        }

        // Copies and moves keep the text; the moved-from value is empty.
        PictureAddress copy = fromText;
        QCOMPARE(copy.toString(), text);
        PictureAddress assigned;
        assigned = copy;
        QVERIFY(assigned == fromText);
        PictureAddress moved = std::move(copy);
        QCOMPARE(moved.toString(), text);
        QVERIFY(copy.isEmpty());
        assigned = assigned; // self-assignment keeps the value
        QCOMPARE(assigned.toString(), text);
    }

    void comparesByText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << "http://h/a/1.jpg" << "http://h/a/1.jpg" << true;
        QTest::newRow("other name") << "http://h/a/1.jpg" << "http://h/a/2.jpg" << false;
        QTest::newRow("other folder") << "http://h/a/1.jpg" << "http://h/b/1.jpg" << false;
        // The addresses differ by one slash, which moves the split: the last parts are "b" and
        // "ab".
        QTest::newRow("split elsewhere") << "http://h/a/b" << "http://h/ab" << false;
        QTest::newRow("empty and not") << "" << "/" << false;
        QTest::newRow("null and empty") << QString() << QString("") << true;
        QTest::newRow("case") << "http://h/A.jpg" << "http://h/a.jpg" << false;
    }
    void comparesByText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(PictureAddress(a) == PictureAddress(b), equal);
        QCOMPARE(PictureAddress(a) != PictureAddress(b), !equal);
        // A set uses hash and equality together: equal addresses must collapse into one element,
        // and different ones must both stay.
        QSet<PictureAddress> set{PictureAddress(a), PictureAddress(b)};
        QCOMPARE(set.size(), equal ? 1 : 2);
    }

    // One folder for every address of a server, whichever thread reads them.
    void sharesFoldersAcrossThreads()
    {
        // Folders from earlier tests are already counted, so the check is for an increase of one.
        const quint32 before = PictureAddress::sharedPrefixes();
        const auto readMany = [](int from) {
            PictureAddress::Reader reader;
            QList<PictureAddress> out;
            for (int i = from; i < from + 2000; ++i)
                out.append(reader.make(view(QStringLiteral("http://shared.test/posters/%1.jpg").arg(i).toUtf8())));
            return out;
        };
        QFuture<QList<PictureAddress>> a = QtConcurrent::run(readMany, 0);
        // The ranges overlap: the first run makes 0 to 1999 and the second 1000 to 2999. Index
        // 1500 of the first and index 500 of the second are therefore both 1500.jpg, made on
        // separate runs with separate readers.
        QFuture<QList<PictureAddress>> b = QtConcurrent::run(readMany, 1000);
        const QList<PictureAddress> la = a.result();
        const QList<PictureAddress> lb = b.result();
        QCOMPARE(PictureAddress::sharedPrefixes(), before + 1);
        QCOMPARE(la.at(1500), lb.at(500));
        QCOMPARE(lb.at(500).toString(), QStringLiteral("http://shared.test/posters/1500.jpg"));
    }

    // The table of folders is bounded: once it is full, an address with a
    // new folder keeps its whole text, and still reads and compares alike.
    void fullTableKeepsWholeTexts()
    {
        // Made before the table fills, so that an address with a shared folder can be compared
        // afterwards.
        const PictureAddress early(QStringLiteral("http://early.test/a/1.jpg"));
        // Each i brings a new folder, and its entry stays after the temporary address is gone, or
        // the loop would not end. The table is then full for the rest of the process. Qt Test runs
        // slots in the order of declaration, so a test that expects a new folder to be counted,
        // such as sharesFoldersAcrossThreads, must stay above this one.
        for (int i = 0; PictureAddress::sharedPrefixes() < 4095; ++i)
            PictureAddress(QStringLiteral("http://fill.test/%1/x.jpg").arg(i));
        const quint32 full = PictureAddress::sharedPrefixes();
        const QString late = QStringLiteral("http://late.test/b/2.jpg");
        PictureAddress::Reader reader;
        const PictureAddress a(late);
        const PictureAddress b = reader.make(view(late.toUtf8()));
        // Neither way of making the late address may add a folder now.
        QCOMPARE(PictureAddress::sharedPrefixes(), full);
        QCOMPARE(a.toString(), late);
        QVERIFY(a == b);
        QCOMPARE(jsonOf(b), jsonOf(late));
        QVERIFY(!(a == early));
        // A folder that was in the table before it filled can still be used by new addresses,
        // which equal the earlier ones.
        QCOMPARE(PictureAddress(QStringLiteral("http://early.test/a/1.jpg")), early);
    }
};

QTEST_GUILESS_MAIN(TestRecordTexts)
#include "tst_recordtexts.moc"
