/*
 * Checks the answer to whether a session bus exists and the address left in the environment. Each
 * row sets both sources of a bus, DBUS_SESSION_BUS_ADDRESS and a file named bus in the runtime
 * folder, then asks, disables and asks again. A fresh runtime folder keeps the real session's bus
 * out of the result.
 */
#include "sessionbus.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Whether the process has a session bus, and naming none when it has not, so
// that no D-Bus client of the program autolaunches one that outlives it.
class TestSessionBus : public QObject
{
    Q_OBJECT
private slots:
    void noBusIsNamedAsNone_data()
    {
        QTest::addColumn<QByteArray>("address"); // "-": unset
        QTest::addColumn<bool>("runtimeBus");    // a socket file at $XDG_RUNTIME_DIR/bus
        QTest::addColumn<bool>("available");
        QTest::addColumn<QByteArray>("addressAfter");
        QTest::newRow("none") << QByteArray("-") << false << false << QByteArray("disabled:");
        QTest::newRow("empty") << QByteArray("") << false << false << QByteArray("disabled:");
        QTest::newRow("at the runtime folder") << QByteArray("-") << true << true << QByteArray("-");
        QTest::newRow("named") << QByteArray("unix:path=/run/x/bus") << false << true
                               << QByteArray("unix:path=/run/x/bus");
        QTest::newRow("named as none") << QByteArray("disabled:") << true << false << QByteArray("disabled:");
    }
    void noBusIsNamedAsNone()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, runtimeBus);
        QFETCH(bool, available);
        QFETCH(QByteArray, addressAfter);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        if (runtimeBus) {
            QFile bus(runtime.filePath("bus"));
            // An ordinary empty file is enough for the row that expects a bus here.
            QVERIFY(bus.open(QIODevice::WriteOnly));
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        if (address == "-")
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QCOMPARE(sessionBusAvailable(), available);
        // True only when the call has something to change: for "none" and "empty", but not for an
        // address that is already "disabled:".
        const bool named = !available && address != "disabled:";
        QCOMPARE(disableBusAutolaunch(), named);
        // qgetenv returns an empty array for an unset variable too, so the two are told apart
        // first.
        const QByteArray after = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                                     ? qgetenv("DBUS_SESSION_BUS_ADDRESS") : QByteArray("-");
        QCOMPARE(after, addressAfter);
        // Disabling must not alter the answer, and "disabled:" outweighs a bus file in the runtime
        // folder.
        QCOMPARE(sessionBusAvailable(), available);
        QVERIFY(!disableBusAutolaunch()); // once is enough
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
