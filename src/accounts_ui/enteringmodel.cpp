/*
 * Runs a sign-in as a coroutine: go raises m_attempting as the gate, and attempt lowers it once
 * the outcome is known. A failure goes first to the app state's expiry handling, and becomes error
 * text only when that shows no dialog.
 */
#include "enteringmodel.h"

#include "appstate.h"
#include "lang.h"
#include "loginmodel.h"

#include <QPointer>

EnteringModel::EnteringModel(AppState &app, Lang &lang, SavedAccount account, QObject *parent)
    : QObject(parent), m_app(app), m_lang(lang), m_account(std::move(account))
{
}

void EnteringModel::setError(const QString &e)
{
    if (e != m_error) {
        m_error = e;
        emit errorChanged();
    }
}

void EnteringModel::go()
{
    if (m_attempting)
        return;
    m_attempting = true;
    attempt();
}

void EnteringModel::tryAgain()
{
    setError(QString());
    go();
}

void EnteringModel::back()
{
    m_app.setRoute(Route::accounts());
}

QCoro::Task<void> EnteringModel::attempt()
{
    // The model can be destroyed during either wait, so this guard is tested after each one before
    // members are touched again.
    QPointer<EnteringModel> self(this);
    const auto result = co_await m_app.enter(m_account);
    if (!self)
        co_return;
    if (result.ok()) {
        m_attempting = false;
        co_return;
    }
    const XtreamError e = result.error();
    const bool dialog = co_await m_app.handleExpired(e, m_account.username, m_account);
    if (!self)
        co_return;
    // Lowered before the error is announced, so a try again made in answer to errorChanged is not
    // ignored by go.
    m_attempting = false;
    if (dialog)
        m_app.setRoute(Route::accounts());
    else
        setError(LoginModel::messageFor(e, m_lang));
}
