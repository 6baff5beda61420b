/*
 * Checks how the program settles on its runtime folder: the one named in XDG_RUNTIME_DIR, or else
 * one made under a given base. Each data row first puts something at the usual name, then calls
 * provideRuntimeDir and compares the returned path, the variable and the folder's state on disk.
 * The environment is shared by the whole process, so each test saves the variable and a scope
 * guard puts it back, also when a failed check returns early.
 */
#include "runtimedir.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
struct DirState
{
    bool isDir = false;
    bool isLink = false;
    // The defaults also stand for a path that cannot be read, and owner 0 is root as well, so
    // isDir has to be checked before the owner means anything.
    uid_t owner = 0;
    mode_t mode = 0;
};

DirState stateOf(const QString &path)
{
    struct stat st {};
    DirState s;
    // lstat describes the link itself. With stat a link to a folder would look like a plain folder
    // and isLink could not become true.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.isDir = S_ISDIR(st.st_mode);
    s.isLink = S_ISLNK(st.st_mode);
    s.owner = st.st_uid;
    s.mode = st.st_mode & 07777;
    return s;
}
} // namespace

class TestRuntimeDir : public QObject
{
    Q_OBJECT
private slots:
    // Without XDG_RUNTIME_DIR the program gets a folder of its own: a directory
    // of this user, mode 0700, whatever was left at its name before.
    void madeWhenTheSessionGivesNone_data()
    {
        QTest::addColumn<QString>("before"); // what is at the usual name already
        QTest::addColumn<bool>("usualName"); // the usual name is used
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("our folder") << "dir 0700" << true;
        QTest::newRow("our folder left open to others") << "dir 0755" << true;
        QTest::newRow("a link to a folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
    }

    void madeWhenTheSessionGivesNone()
    {
        QFETCH(QString, before);
        QFETCH(bool, usualName);
        if (before == "foreign" && ::geteuid() != 0)
            QSKIP("only root can make another user's folder");

        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });
        qunsetenv("XDG_RUNTIME_DIR");

        QTemporaryDir base;
        const QString usual = base.filePath("lumora-runtime-" + QString::number(::geteuid()));
        const QString elsewhere = base.filePath("elsewhere");
        if (before.startsWith("dir")) {
            QVERIFY(QDir().mkdir(usual));
            // The mode is set by chmod because that of mkdir depends on the umask.
            QVERIFY(::chmod(QFile::encodeName(usual).constData(), before.endsWith("0755") ? 0755 : 0700) == 0);
        } else if (before == "link") {
            QVERIFY(QDir().mkdir(elsewhere));
            QVERIFY(QFile::link(elsewhere, usual));
        } else if (before == "file") {
            QFile f(usual);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (before == "foreign") {
            QVERIFY(QDir().mkdir(usual));
            QVERIFY(::chown(QFile::encodeName(usual).constData(), 65534, 65534) == 0);
        }

        // Only the link row makes this folder. In the other rows the mode is 0 here and again at
        // the end, so that comparison passes trivially.
        const mode_t linkedBefore = stateOf(elsewhere).mode;
        const QString made = provideRuntimeDir(base.path());
        QVERIFY(!made.isEmpty());
        QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QFile::encodeName(made));
        // Where the usual name is taken by something unusable, the folder must get another name,
        // still under the base.
        QCOMPARE(made == usual, usualName);
        QVERIFY(made.startsWith(base.path() + "/"));
        const DirState s = stateOf(made);
        QVERIFY(s.isDir && !s.isLink);
        QCOMPARE(s.owner, ::geteuid());
        QCOMPARE(s.mode, mode_t(0700));
        QCOMPARE(stateOf(elsewhere).mode, linkedBefore); // a linked folder is not touched
    }

    // A folder the session names is the session's: used as it is.
    void theSessionsFolderIsKept()
    {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });
        QTemporaryDir base, session;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
        QCOMPARE(provideRuntimeDir(base.path()), session.path());
        QCOMPARE(qgetenv("XDG_RUNTIME_DIR"), QFile::encodeName(session.path()));
        QVERIFY(QDir(base.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRuntimeDir)
#include "tst_runtimedir.moc"
