// The account screens' figures, one run under Xvfb (a plain program):
//  - the QR image of a 300-byte link, made and drawn (goal: 5 ms or less);
//  - the messages drawer with 300 messages: from the bell to the first frame
//    that shows it (goal: 50 ms or less) and the longest frame while it slides
//    (goal: 32 ms or less);
//  - the connection test against the sample operator's stand-in page: from
//    opening to the first paint of the loaded page (goal: 1.5 s or less), and
//    the resident memory after ten openings and closings against the first
//    (goal: within 30 MB).
// Before them, the app's start and memory beside an empty Qt Quick window,
// each in a process of its own (appfigures.cpp), and the home and intro
// figures (homefigures.cpp), on a cold start.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_screens [--rounds N] [--app-only]
#include "appfigures.h"
#include "appfixture.h"
#include "benchloop.h"
#include "benchmemory.h"
#include "fonts.h"
#include "messagesui.h"
#include "procstat.h"
#include "qrcode.h"
#include "speedtestmodel.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)

namespace {

const char *verdict(bool ok) { return ok ? "met" : "NOT met"; }

double qrFigure(const QString &link)
{
    QList<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        const QImage code = QrCode::make(link);
        QImage shown(174, 174, QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter p(&shown);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(0, 0, 174, 174), code);
        p.end();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

const char *Scene = R"QML(
import QtQuick
import QtQuick.Window
import Lumora
import Lumora.AccountsUi
Window {
    width: 1280; height: 800; visible: true; color: Theme.bg
    property QtObject messages: viewModels.makeMessagesUI("after")
    MessagesOverlay { anchors.fill: parent; ui: messages }
    AccountOverlays { anchors.fill: parent }
}
)QML";

QQuickItem *find(QQuickWindow *w, const char *name)
{
    for (QQuickItem *i : w->findChildren<QQuickItem *>(QString::fromLatin1(name)))
        if (i->isVisible())
            return i;
    return nullptr;
}

} // namespace

int homeFigures(const QElapsedTimer &sinceStart);

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    registerFonts();

    const QStringList args = app.arguments().mid(1);
    setvbuf(stdout, nullptr, _IONBF, 0);
    const qsizetype roundsAt = args.indexOf(QStringLiteral("--rounds"));
    const int rounds = roundsAt >= 0 ? qBound(1, args.value(roundsAt + 1).toInt(), 20) : 3;
    const bool appOnly = args.contains(QStringLiteral("--app-only"));

    // The home figures time this process's own cold start: first.
    if (!appOnly && homeFigures(sinceStart) != 0)
        return 1;
    if (appFigures(rounds) != 0)
        return 1;
    if (appOnly)
        return 0;

    AppFixture f;
    if (!f.started)
        return 1;

    // ---- QR ----------------------------------------------------------------
    QString link = f.app.waLink(QString(200, QLatin1Char('u')));
    link += QStringLiteral("&x=") + QString(qMax(0, 300 - int(link.size()) - 3), QLatin1Char('v'));
    const double qr = qrFigure(link.left(300));
    std::printf("QR of a %d-byte link, made and drawn (median of 200): %.2f ms   goal <= 5 ms: %s\n",
                int(link.left(300).toUtf8().size()), qr, verdict(qr <= 5));

    // ---- drawer with 300 messages -------------------------------------------------
    QJsonArray list;
    for (int i = 1; i <= 300; ++i)
        list.append(QJsonObject{{"id", i}, {"type", i % 7 == 0 ? 1 : 0},
                                {"text", QStringLiteral("Message %1: the operator has something to say about "
                                                        "tonight's schedule and the new channels.").arg(i)},
                                {"start", double(QDateTime::currentSecsSinceEpoch() - i * 3600)}, {"end", 0},
                                {"place", 0}});
    QJsonObject config = f.op.config();
    config.insert("messages", list);
    f.op.setConfig(config);
    TestSupport::run(f.remote.refresh());
    // Shown already: the bench is about the drawer, not the popup.
    QList<qint64> ids;
    for (int i = 1; i <= 300; ++i)
        ids.append(i);
    f.app.markSeen(ids);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    f.root.expose(&engine);
    engine.loadData(Scene);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window || !QTest::qWaitForWindowExposed(window))
        return 1;
    QTest::qWait(500);
    auto *ui = window->property("messages").value<MessagesUI *>();

    QList<qint64> frames;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { frames.append(clock.nsecsElapsed()); },
                     Qt::DirectConnection);
    frames.clear();
    const qint64 opened = clock.nsecsElapsed();
    ui->open();
    QTest::qWait(600); // the slide takes 0.22 s
    double first = -1;
    double longest = 0;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i] < opened)
            continue;
        if (first < 0)
            first = (frames[i] - opened) / 1e6;
        if (i > 0 && frames[i] - opened < 260'000'000)
            longest = std::max(longest, (frames[i] - frames[i - 1]) / 1e6);
    }
    std::printf("Drawer with 300 messages: first frame %.1f ms after the bell   goal <= 50 ms: %s\n", first,
                verdict(first >= 0 && first <= 50));
    std::printf("  longest frame while it slides: %.1f ms (%d frames)   goal <= 32 ms: %s\n", longest,
                int(frames.size()), verdict(longest <= 32));
    ui->close();
    QTest::qWait(400);

    // ---- connection test ------------------------------------------------------------
    SpeedTestPage::Mode mode;
    mode.measureMs = 300;
    f.op.speedTest().setMode(mode);
    QList<double> rss;
    QList<double> paints;
    for (int cycle = 0; cycle < 11; ++cycle) {
        const qint64 start = clock.nsecsElapsed();
        f.app.setSpeedTest(true);
        BenchLoop::waitFor(
            [&] {
                QQuickItem *web = find(window, "speedTestWeb");
                return web && !web->property("loading").toBool() && web->property("loadProgress").toInt() == 100;
            },
            20000);
        frames.clear();
        QTest::qWait(50);
        paints.append(frames.isEmpty() ? -1 : (frames.first() - start) / 1e6);
        // Let the run finish, then close it.
        QTest::qWait(1500);
        f.app.setSpeedTest(false);
        QTest::qWait(400);
        engine.collectGarbage();
        QTest::qWait(300);
        malloc_trim(0);
        if (cycle > 0) // the first opening sets up the web engine itself
            rss.append(BenchMemory::statusKb("VmRSS:") / 1024.0);
    }
    // The first opening of the run also starts the web engine's own processes.
    QList<double> warm = paints.mid(1);
    std::sort(warm.begin(), warm.end());
    const double warmMedian = warm.at(warm.size() / 2);
    std::printf("Connection test: first paint after opening: first opening of the run %.0f ms, "
                "later openings median %.0f ms (max %.0f ms)   goal <= 1500 ms: %s\n",
                paints.first(), warmMedian, warm.last(), verdict(warm.last() >= 0 && warm.last() <= 1500));
    const double grown = rss.last() - rss.first();
    std::printf("  resident memory after closing: first cycle %.1f MB, tenth %.1f MB, grown %.1f MB   "
                "goal <= 30 MB: %s\n",
                rss.first(), rss.last(), grown, verdict(grown <= 30));
    return 0;
}
