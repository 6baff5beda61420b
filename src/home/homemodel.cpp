/*
 * Turns the app state, the catalogs' state and the language into the values the home screen binds
 * to, and passes menu choices back. Except for the hint and the auto-update mode, which are stored
 * here, values are worked out at each read, so the view depends on the signals forwarded by the
 * constructor and on tick() to read them again. Showing the screen runs appear(), which refreshes
 * the configuration before the greeting.
 */
#include "homemodel.h"

#include "appstate.h"
#include "clock.h"
#include "contentstore.h"
#include "dates.h"
#include "exptone.h"
#include "homelayout.h"
#include "lang.h"
#include "remoteconfig.h"
#include "sectioncatalog.h"

#include <QLocale>
#include <QPointer>

HomeModel::HomeModel(AppState &app, ContentStore &content, Lang &lang, RemoteConfig &remote, Prefs &prefs,
                     Clock &clock, QObject *parent)
    : QObject(parent), m_app(app), m_content(content), m_lang(lang), m_remote(remote), m_prefs(prefs),
      m_clock(clock), m_autoMode(AutoUpdate::name(AutoUpdate::mode(prefs)))
{
    connect(&m_app, &AppState::sessionChanged, this, &HomeModel::accountChanged);
    connect(&m_app, &AppState::engineChanged, this, &HomeModel::engineChanged);
    connect(&m_content, &ContentStore::busyChanged, this, &HomeModel::legendChanged);
    connect(&m_content, &ContentStore::catalogsChanged, this, &HomeModel::legendChanged);
    // The legend, age and expiry texts are built in the current language, so a switch must
    // announce them again although their data is the same.
    connect(&m_lang, &Lang::codeChanged, this, [this] {
        emit legendChanged();
        emit accountChanged();
        emit engineChanged();
    });
}

QString HomeModel::hintName() const
{
    return m_hint ? sectionName(*m_hint) : QString();
}

void HomeModel::openTile(const QString &section)
{
    // A name that matches no section is ignored.
    if (const auto s = sectionFromName(section))
        openTile(*s);
}

void HomeModel::openTile(Section s)
{
    if (m_content.isReady(s)) {
        m_app.setRoute(Route::inSection(s));
        return;
    }
    // There is room for one hint: another unready tile moves it, and the same tile opened again
    // emits nothing.
    if (m_hint != s) {
        m_hint = s;
        emit hintChanged();
    }
}

QString HomeModel::legend() const
{
    // A download in progress comes first, even when an earlier update has a time to show.
    if (!m_content.busy().isEmpty())
        return m_lang.t(QStringLiteral("home.legendBusy")) + QChar(0x2026);
    const std::optional<QDateTime> last = m_content.lastUpdated();
    if (!last)
        return m_lang.t(QStringLiteral("home.legendFirst"));
    const bool en = m_lang.english();
    // The locale follows the app's language, not the system's, so month names match the words
    // around them. 14:07 shows as 2:07 PM in English and 14:07 in Spanish.
    const QLocale locale(en ? QStringLiteral("en_US") : QStringLiteral("es_ES"));
    const QString format = en ? QStringLiteral("MMM d, yyyy, h:mm AP") : QStringLiteral("d MMM yyyy, H:mm");
    return m_lang.t(QStringLiteral("home.legendDone")) + QStringLiteral(": ")
           + locale.toString(last->toLocalTime(), format);
}

QString HomeModel::userName() const
{
    return m_app.session() ? m_app.session()->account.username : QString();
}

QString HomeModel::planName() const
{
    return m_app.session() ? m_app.session()->account.serverName : QString();
}

QString HomeModel::expText() const
{
    const auto &s = m_app.session();
    // No session and an account without an expiry both reach lumDateTime() as an invalid date.
    return lumDateTime(s ? s->account.expDate.value_or(QDateTime()) : QDateTime(), m_lang.english());
}

QString HomeModel::expTone() const
{
    const auto &s = m_app.session();
    const ExpTone tone = expColor(s ? s->account.expDate : std::nullopt, m_clock);
    // Where the tiles are muted, the home screen's account lines use the text colour.
    return tone == ExpTone::Muted ? QStringLiteral("text") : toneName(tone);
}

QString HomeModel::ageText() const
{
    const std::optional<QDateTime> last = m_content.lastUpdated();
    return last ? agoText(*last, m_clock.now(), m_lang.english()) : QString(QChar(0x2014));
}

int HomeModel::engine() const
{
    return int(m_app.engine());
}

QString HomeModel::engineTitle() const
{
    return m_app.engineTitle(engine());
}

void HomeModel::showAccountInfo()
{
    m_app.setShowAccInfo(true);
}

void HomeModel::switchUser()
{
    // The three ways out differ only in the flags: both false here, the first true in addUser(),
    // the second true in logout().
    m_app.signOut(false, false);
}

void HomeModel::addUser()
{
    m_app.signOut(true, false);
}

void HomeModel::logout()
{
    m_app.signOut(false, true);
}

void HomeModel::chooseLanguage(const QString &code)
{
    // Any code but "en" counts as the other language. The comparison comes first because toggle()
    // takes no target.
    const bool wantEnglish = code == QLatin1String("en");
    if (wantEnglish != m_lang.english())
        m_lang.toggle();
}

void HomeModel::chooseEngine(int raw)
{
    m_app.setEngineRaw(int(engineFromRaw(raw)));
}

void HomeModel::chooseAutoMode(const QString &mode)
{
    // Day is the fallback, for "day" as for any unknown text.
    AutoUpdate::Mode m = AutoUpdate::Mode::Day;
    if (mode == QLatin1String("week"))
        m = AutoUpdate::Mode::Week;
    else if (mode == QLatin1String("manual"))
        m = AutoUpdate::Mode::Manual;
    AutoUpdate::setMode(m_prefs, m);
    // Keeps the mode's own name, not the argument, so an unknown text reads back as the mode
    // really in force.
    m_autoMode = AutoUpdate::name(m);
    emit autoModeChanged();
}

void HomeModel::openSpeedTest()
{
    m_app.setSpeedTest(true);
}

void HomeModel::appear()
{
    // A QCoro task starts at once and runs on when its returned object is dropped, so the view
    // does not wait.
    refreshOnAppear();
}

QCoro::Task<void> HomeModel::refreshOnAppear()
{
    // The model can be destroyed during the wait; the pointer is then null and m_app must not be
    // reached through it.
    QPointer<HomeModel> self(this);
    co_await m_remote.refresh();
    if (!self)
        co_return;
    // The app state applies the greeting only while the session it was sent for is current.
    co_await m_app.greetAgain();
}

void HomeModel::tick()
{
    // No data has changed here; the signals make the view read the texts again against the current
    // time.
    emit legendChanged();
    emit accountChanged();
}

QVariantMap HomeModel::layout(double width, double height) const
{
    return homeLayout(width, height).toVariant();
}
