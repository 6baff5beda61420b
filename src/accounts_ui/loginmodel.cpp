/*
 * Holds the form's fields and takes them through one sign-in at a time. submit checks them and
 * raises the loading flag, then signIn awaits the app state and ends the loading through setState.
 * A failure is offered to the expiry handling first, and only without a dialog does messageFor
 * supply the error line.
 */
#include "loginmodel.h"

#include "accountstore.h"
#include "appstate.h"
#include "lang.h"

#include <QPointer>

LoginModel::LoginModel(AppState &app, AccountStore &accounts, Lang &lang, QObject *parent)
    : QObject(parent), m_app(app), m_accounts(accounts), m_lang(lang)
{
}

void LoginModel::setUser(const QString &v)
{
    if (v != m_user) {
        m_user = v;
        emit userChanged();
    }
}

void LoginModel::setPass(const QString &v)
{
    if (v != m_pass) {
        m_pass = v;
        emit passChanged();
    }
}

void LoginModel::setShowPass(bool v)
{
    if (v != m_showPass) {
        m_showPass = v;
        emit showPassChanged();
    }
}

void LoginModel::setRemember(bool v)
{
    if (v != m_remember) {
        m_remember = v;
        emit rememberChanged();
    }
}

// The three values share one signal and are set before it, so a listener never sees a new error
// beside an old loading flag.
void LoginModel::setState(bool loading, const QString &error, int errField)
{
    m_loading = loading;
    m_error = error;
    m_errField = errField;
    emit stateChanged();
}

void LoginModel::submit()
{
    if (m_loading)
        return;
    // Spaces and tabs around the name go; the password is taken as typed.
    const QString u = AccountStore::trimBlanks(m_user);
    if (u.isEmpty()) {
        // An empty name is reported first, but the password box is marked as well if it is empty
        // too: both empty gives 3, a name of only blanks with a password gives 1.
        setState(false, m_lang.t(QStringLiteral("login.errUser")), m_pass.isEmpty() ? 3 : 1);
        return;
    }
    if (m_pass.isEmpty()) {
        setState(false, m_lang.t(QStringLiteral("login.errPass")), 2);
        return;
    }
    // Raised before the coroutine starts, so a second submit during the wait stops at the check
    // above.
    setState(true, QString(), 0);
    signIn(u, m_pass, m_remember);
}

// The parameters are by value because the coroutine outlives submit's local name, and the fields
// may be edited during the wait.
QCoro::Task<void> LoginModel::signIn(QString user, QString pass, bool remember)
{
    QPointer<LoginModel> self(this);
    const auto result = co_await m_app.login(user, pass, remember);
    // The form may have gone meanwhile (a success routes away at once): its answer is dropped.
    if (!self)
        co_return;
    if (result.ok()) {
        setState(false, QString(), 0);
        co_return;
    }
    const XtreamError e = result.error();
    std::optional<SavedAccount> saved;
    // Names match without regard to case, so a typed "Ana" finds a saved "ana"; with no match
    // `saved` stays empty.
    const QString lower = user.toLower();
    for (const SavedAccount &a : m_accounts.accounts())
        if (a.username.toLower() == lower) {
            saved = a;
            break;
        }
    const bool dialog = co_await m_app.handleExpired(e, user, saved);
    if (!self)
        co_return;
    // m_errField is still the 0 set by submit, which cannot run again while loading, so only a bad
    // login marks boxes here.
    if (dialog)
        setState(false, QString(), m_errField);
    else
        setState(false, messageFor(e, m_lang), e == XtreamError::badLogin ? 3 : m_errField);
}

QString LoginModel::messageFor(XtreamError e, const Lang &lang)
{
    switch (e) {
    case XtreamError::badLogin: return lang.t(QStringLiteral("login.errBad"));
    case XtreamError::expired: return lang.t(QStringLiteral("login.errExpired"));
    case XtreamError::noServers: return lang.t(QStringLiteral("login.errNoServers"));
    // Leaves the switch to share the connection text with any value outside the listed cases.
    case XtreamError::network: break;
    }
    return lang.t(QStringLiteral("login.errNet"));
}
