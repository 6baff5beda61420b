/*
 * Checks sealing, opening, hashing and random bytes through the Crypto functions, and when
 * libcrypto gets mapped into the process. Qt Test runs the slots in declaration order within one
 * process, so the mapping check must stay first: a library loaded by an earlier slot would still
 * be mapped. The later slots share no fields; each derives its key with sha256, which gives the 32
 * bytes used as a key here.
 */
#include "crypto.h"
#include "testsupport.h"

#include <QtTest>

class TestCrypto : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing before it has sealed or opened anything.
    void libcryptoIsOpenedAtFirstUse()
    {
        QVERIFY(!TestSupport::mapped("libcrypto.so"));
        QCOMPARE(Crypto::sha256("abc").size(), 32); // Qt's own
        QVERIFY(!TestSupport::mapped("libcrypto.so"));
        QCOMPARE(Crypto::randomBytes(16).size(), 16);
        QVERIFY(TestSupport::mapped("libcrypto.so"));
    }

    // Without a usable libcrypto nothing is sealed or opened, and no call
    // claims success.
    void withoutTheLibraryEveryCallFails_data()
    {
        QTest::addColumn<QByteArray>("soname");
        QTest::newRow("missing") << QByteArray("libcrypto-missing.so.3");
        QTest::newRow("another library") << QByteArray("libz.so.1");
        QTest::newRow("a path that is no library") << QByteArray("/dev/null");
    }
    void withoutTheLibraryEveryCallFails()
    {
        QFETCH(QByteArray, soname);
        const Crypto::Library *lib = Crypto::library(soname);
        QVERIFY(!lib);
        const QByteArray key = Crypto::sha256("k");
        // Sealed through the overload that takes no library, so the box is valid and the failed
        // open below can only come from the null lib.
        const QByteArray box = *Crypto::seal(key, "secret text");
        QVERIFY(Crypto::randomBytes(lib, 16).isEmpty());
        QVERIFY(!Crypto::seal(lib, key, "secret text"));
        QVERIFY(!Crypto::open(lib, key, box));
        // The system's library still serves.
        QCOMPARE(Crypto::open(Crypto::library("libcrypto.so.3"), key, box).value_or("fail"), QByteArray("secret text"));
    }

    void sealOpenRoundTrip()
    {
        const QByteArray key = Crypto::sha256("key material");
        QCOMPARE(key.size(), 32);
        for (const QByteArray &plain : {QByteArray(), QByteArray("x"), QByteArray(100000, 'a')}) {
            const auto box = Crypto::seal(key, plain);
            QVERIFY(box);
            // A box is 28 bytes longer than its plaintext: 28 for empty input, 29 for "x", 100028
            // for the longest.
            QCOMPARE(box->size(), plain.size() + 28);
            // The "fail" fallback keeps a refused open distinct from a successful open of the
            // empty plaintext.
            QCOMPARE(Crypto::open(key, *box).value_or("fail"), plain);
        }
    }

    void freshNonceEachSeal()
    {
        const QByteArray key = Crypto::sha256("k");
        QVERIFY(*Crypto::seal(key, "same") != *Crypto::seal(key, "same"));
    }

    void rejectsWrongKeyAlteredAndShort()
    {
        const QByteArray key = Crypto::sha256("k");
        const QByteArray box = *Crypto::seal(key, "secret text");
        QVERIFY(!Crypto::open(Crypto::sha256("other"), box));
        // The box is 11 + 28 = 39 bytes, so the flipped bytes are 0, 12 and 38.
        for (int i : {0, 12, int(box.size()) - 1}) {
            QByteArray bad = box;
            bad[i] = char(bad[i] ^ 0x01);
            QVERIFY2(!Crypto::open(key, bad), qPrintable(QString::number(i)));
        }
        // One byte less than the box of an empty plaintext.
        QVERIFY(!Crypto::open(key, box.left(27)));
        QVERIFY(!Crypto::open(key, box.left(box.size() - 1)));
        QVERIFY(!Crypto::open("short key", box));
    }

    void knownDigest()
    {
        QCOMPARE(Crypto::sha256("abc").toHex(),
                 QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
