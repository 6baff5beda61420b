#pragma once

#include "savedaccount.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class AppState;
class Lang;

// The entering step: one sign-in attempt with a saved account's stored
// password. Success leaves for home, an expired account for the accounts
// screen (with its dialog); any other failure waits with its text for the
// user's try again. Nothing retries by itself.
class EnteringModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by viewModels")
    Q_PROPERTY(QString username READ username CONSTANT)
    // The failure text; empty while an attempt runs.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    EnteringModel(AppState &app, Lang &lang, SavedAccount account, QObject *parent = nullptr);

    QString username() const { return m_account.username; }
    QString error() const { return m_error; }
    bool attempting() const { return m_attempting; }

    // One attempt; ignored while one runs.
    Q_INVOKABLE void go();
    // Clears the failure text and makes another attempt.
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void back();

signals:
    void errorChanged();

private:
    QCoro::Task<void> attempt();
    void setError(const QString &e);

    AppState &m_app;
    Lang &m_lang;
    SavedAccount m_account;
    QString m_error;
    bool m_attempting = false;
};
