#include "appfixture.h"
#include "appplugins.h"
#include "fonts.h"
#include "scheduler.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickImageProvider>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Counts the pictures it is asked for: a picture the renderer still keeps is
// shown again without asking.
class CountingPictures : public QQuickImageProvider
{
public:
    CountingPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        ++requests;
        QImage image(300, 450, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        *size = image.size();
        return image;
    }
    std::atomic<int> requests = 0;
};

} // namespace

// What home holds in pictures: every picture decoded at about the size it is
// drawn (not several times larger and mipmapped), and no offscreen copy of a
// large part of the screen kept for an effect. With the software renderer
// every texture is the program's own memory. Time stands still (a manual
// clock at the real time): the intro moves on only when told.
class TestScreenMemory : public QObject
{
    Q_OBJECT
    ManualClock m_clock{QDateTime::currentMSecsSinceEpoch()};
    ManualScheduler m_scheduler{&m_clock};
    std::unique_ptr<AppFixture> m_f;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    static void collect(QQuickItem *from, QList<QQuickItem *> &out)
    {
        for (QQuickItem *c : from->childItems()) {
            out.append(c);
            collect(c, out);
        }
    }
    static QList<QQuickItem *> tree(QQuickItem *root)
    {
        QList<QQuickItem *> out{root};
        collect(root, out);
        return out;
    }
    QQuickItem *named(const QString &name) const
    {
        for (QQuickItem *i : tree(m_window->contentItem()))
            if (i->objectName() == name && i->isVisible())
                return i;
        return nullptr;
    }
    static bool fullyShown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (i->opacity() < 1)
                return false;
        return item != nullptr;
    }
    static bool isImage(QQuickItem *i) { return i->inherits("QQuickImage"); }

    // Each picture of the tree, decoded (its implicit size) no larger than
    // drawn (its size at its scale) times `peak`, in device pixels, in at
    // least one direction (a cropped picture overflows in the other).
    void picturesDecodedAsDrawn(QQuickItem *root, double peak)
    {
        const double dpr = m_window->effectiveDevicePixelRatio();
        int seen = 0;
        for (QQuickItem *i : tree(root)) {
            if (!isImage(i) || i->property("status").toInt() != 1 /* Ready */ || i->width() <= 0)
                continue;
            ++seen;
            const double sx = i->implicitWidth() / (i->width() * dpr);
            const double sy = i->implicitHeight() / (i->height() * dpr);
            const QString what = i->property("source").toString();
            QVERIFY2(std::min(sx, sy) <= peak + 0.05,
                     qPrintable(QStringLiteral("%1 decoded %2x%3 for %4x%5")
                                    .arg(what)
                                    .arg(i->implicitWidth())
                                    .arg(i->implicitHeight())
                                    .arg(i->width())
                                    .arg(i->height())));
            QVERIFY2(!i->property("mipmap").toBool(), qPrintable(what + " is mipmapped"));
        }
        QVERIFY(seen > 0);
    }
    // No layer (an offscreen picture of the item) larger than `maxPixels`.
    void noLargeLayers(QQuickItem *root, double maxPixels)
    {
        for (QQuickItem *i : tree(root)) {
            if (!i->isVisible() || !QQmlProperty::read(i, QStringLiteral("layer.enabled")).toBool())
                continue;
            QVERIFY2(i->width() * i->height() <= maxPixels,
                     qPrintable(QStringLiteral("a layer of %1x%2 on %3")
                                    .arg(i->width())
                                    .arg(i->height())
                                    .arg(QString::fromLatin1(i->metaObject()->className()))));
        }
    }
    // Shows a picture from `image://counted/` until it has been drawn, then
    // takes it away again.
    void showPictureOnce()
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nImage { source: \"image://counted/poster\"; width: 300; height: 450 }",
                          QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(item, qPrintable(component.errorString()));
        item->setParentItem(m_window->contentItem());
        QTRY_COMPARE(item->property("status").toInt(), 1 /* Ready */);
        QSignalSpy drawn(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        QTRY_VERIFY(drawn.count() > 0);
    }
    void shot(const QString &name)
    {
        const QImage img = m_window->grabWindow();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(QStringLiteral(SHOT_DIR "/screenmemory-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        m_f = std::make_unique<AppFixture>(&m_clock, [this](AppRootOptions &o) { o.scheduler = &m_scheduler; });
        QVERIFY(m_f->started);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_f->root.expose(m_engine.get());
        m_engine->load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void homeHoldsNoScreenSizedCopies()
    {
        m_scheduler.advanceMs(5000); // the intro plays to its end
        QTRY_COMPARE(m_f->app.route(), Route::login(false));
        // The intro, its items and its pictures are gone once it has faded out.
        const auto introLeft = [this] {
            for (QQuickItem *i : tree(m_window->contentItem()))
                if (i->objectName() == QLatin1String("introView"))
                    return true;
            return false;
        };
        QTRY_VERIFY(!introLeft());
        QTRY_VERIFY(fullyShown(named(QStringLiteral("loginView"))));
        shot(QStringLiteral("login"));
        auto signIn = m_f->app.login(QStringLiteral("demo"), QStringLiteral("demo"), true);
        QTRY_VERIFY_WITH_TIMEOUT((m_scheduler.advanceMs(50), m_f->app.route() == Route::home()), 20000);
        QTRY_VERIFY(named(QStringLiteral("homeView")));
        QQuickItem *home = named(QStringLiteral("homeView"));
        QTRY_VERIFY(named(QStringLiteral("promoPicture"))
                    && named(QStringLiteral("promoPicture"))->property("status").toInt() == 1);
        // A dimmed section picture is worked out once into a small layer;
        // nothing the size of a promotion or larger.
        QQuickItem *tile = named(QStringLiteral("tile_movies"));
        QVERIFY(tile);
        const double picture = 0.5 * tile->width() * tile->height();
        QTRY_VERIFY(fullyShown(home)); // faded in
        shot(QStringLiteral("home"));
        noLargeLayers(home, picture);
        // The logo comes from a ladder of sizes: at most a step (4/3) above the size drawn.
        picturesDecodedAsDrawn(home, 4.0 / 3);
    }

    // A screen that went leaves its pictures behind only until the app lets
    // go of what screens leave (2 s after the route changed): the renderer's
    // cache then no longer holds a picture that no item shows.
    void screensThatWentLeaveNoPictures()
    {
        auto *pictures = new CountingPictures; // the engine's from here on
        m_engine->addImageProvider(QStringLiteral("counted"), pictures);
        showPictureOnce();
        showPictureOnce();
        QCOMPARE(pictures->requests.load(), 1); // kept while nothing let go
        m_f->app.goSection(QStringLiteral("movies"));
        m_scheduler.advanceMs(500);
        m_f->app.goHome();
        QTRY_VERIFY(named(QStringLiteral("homeView")));
        m_scheduler.advanceMs(2000);
        showPictureOnce();
        QCOMPARE(pictures->requests.load(), 2);
        shot(QStringLiteral("home-after-release")); // drawn again in full
    }
};

QTEST_MAIN(TestScreenMemory)
#include "tst_screenmemory.moc"
