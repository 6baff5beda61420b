#pragma once

#include "section.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class AppState;
class Clock;
class ContentStore;
class Lang;
class Prefs;
class RemoteConfig;

// The home screen: which tile shows the download hint, the status line, the
// account lines, the user and settings menus' actions, and the refresh when
// the screen is shown.
class HomeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by viewModels")
    // The section whose tile was opened without a ready catalog; empty for none.
    Q_PROPERTY(QString hint READ hintName NOTIFY hintChanged)
    Q_PROPERTY(QString legend READ legend NOTIFY legendChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY accountChanged)
    Q_PROPERTY(QString expText READ expText NOTIFY accountChanged)
    // "text", "gold" or "danger": the theme colour of the expiry.
    Q_PROPERTY(QString expTone READ expTone NOTIFY accountChanged)
    // The catalogs' age in words, or an em dash.
    Q_PROPERTY(QString ageText READ ageText NOTIFY legendChanged)
    Q_PROPERTY(int engine READ engine NOTIFY engineChanged)
    Q_PROPERTY(QString engineTitle READ engineTitle NOTIFY engineChanged)
    Q_PROPERTY(QString autoMode READ autoMode NOTIFY autoModeChanged)

public:
    HomeModel(AppState &app, ContentStore &content, Lang &lang, RemoteConfig &remote, Prefs &prefs,
              Clock &clock, QObject *parent = nullptr);

    std::optional<Section> hint() const { return m_hint; }
    QString hintName() const;
    QString legend() const;
    QString userName() const;
    QString planName() const;
    QString expText() const;
    QString expTone() const;
    QString ageText() const;
    int engine() const;
    QString engineTitle() const;
    QString autoMode() const { return m_autoMode; }

    // A tile: the section screen when its catalog is ready, else the hint.
    Q_INVOKABLE void openTile(const QString &section);
    void openTile(Section s);

    // The user menu.
    Q_INVOKABLE void showAccountInfo();
    Q_INVOKABLE void switchUser();
    Q_INVOKABLE void addUser();
    Q_INVOKABLE void logout();
    // The settings menu. A language acts only when it is not the current one;
    // an engine is stored and announced even when it is the current one.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void chooseEngine(int raw);
    Q_INVOKABLE void chooseAutoMode(const QString &mode);
    Q_INVOKABLE void openSpeedTest();

    // The screen is shown: the configuration, then the greeting.
    Q_INVOKABLE void appear();
    QCoro::Task<void> refreshOnAppear();
    // Times in words move on: the view calls this now and then.
    Q_INVOKABLE void tick();

    Q_INVOKABLE QVariantMap layout(double width, double height) const;

signals:
    void hintChanged();
    void legendChanged();
    void accountChanged();
    void engineChanged();
    void autoModeChanged();

private:
    AppState &m_app;
    ContentStore &m_content;
    Lang &m_lang;
    RemoteConfig &m_remote;
    Prefs &m_prefs;
    Clock &m_clock;
    std::optional<Section> m_hint;
    QString m_autoMode;
};
