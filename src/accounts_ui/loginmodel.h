#pragma once

#include "xtreamerror.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class AppState;
class AccountStore;
class Lang;

// The login form: the typed user name and password, the remember switch, and
// a sign-in through the app state that turns every failure into one line of
// text, or into the expired-account dialog when the account has expired.
class LoginModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by viewModels")
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString pass READ pass WRITE setPass NOTIFY passChanged)
    Q_PROPERTY(bool showPass READ showPass WRITE setShowPass NOTIFY showPassChanged)
    Q_PROPERTY(bool remember READ remember WRITE setRemember NOTIFY rememberChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The error line; empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // The boxes drawn in error: 0 none, 1 user name, 2 password, 3 both.
    Q_PROPERTY(int errField READ errField NOTIFY stateChanged)

public:
    LoginModel(AppState &app, AccountStore &accounts, Lang &lang, QObject *parent = nullptr);

    QString user() const { return m_user; }
    void setUser(const QString &v);
    QString pass() const { return m_pass; }
    void setPass(const QString &v);
    bool showPass() const { return m_showPass; }
    void setShowPass(bool v);
    bool remember() const { return m_remember; }
    void setRemember(bool v);
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    int errField() const { return m_errField; }

    // Checks the two fields and starts the sign-in; does nothing while one runs.
    Q_INVOKABLE void submit();

    // The text of a failed sign-in.
    static QString messageFor(XtreamError e, const Lang &lang);

signals:
    void userChanged();
    void passChanged();
    void showPassChanged();
    void rememberChanged();
    void stateChanged();

private:
    QCoro::Task<void> signIn(QString user, QString pass, bool remember);
    void setState(bool loading, const QString &error, int errField);

    AppState &m_app;
    AccountStore &m_accounts;
    Lang &m_lang;
    QString m_user;
    QString m_pass;
    bool m_showPass = false;
    bool m_remember = true;
    bool m_loading = false;
    QString m_error;
    int m_errField = 0;
};
