#pragma once

#include "sectionindex.h"

#include <QObject>
#include <QVariant>

class AppRoot;

// The screens' way to their view models: QML asks this factory (the context
// property `viewModels`) for a view model, and the factory builds it over the
// services of the composition root that the view model names in its
// constructor. A screen never reaches for a global; tests build the view
// models directly. Each maker returns a new object owned by JavaScript.
class ViewModels : public QObject
{
    Q_OBJECT
public:
    explicit ViewModels(AppRoot &root, QObject *parent = nullptr);

    // The account screens. `owner` (the screen) ends the view model's life with its own.
    Q_INVOKABLE QObject *makeLogin(QObject *owner);
    Q_INVOKABLE QObject *makeAccounts(QObject *owner);
    // For the account of the current route.
    Q_INVOKABLE QObject *makeEntering(QObject *owner);
    // The intro's script on the system clock and timers, and the home screen.
    Q_INVOKABLE QObject *makeIntro(QObject *owner);
    Q_INVOKABLE QObject *makeHome(QObject *owner);

    // The operator's promotions in force, for the carousels (PromoListModel).
    Q_INVOKABLE QObject *makePromos();

    // The model of one section screen ("live", "movies" or "series").
    Q_INVOKABLE QObject *makeSectionModel(const QString &section);
    // The poster cells of a section model, for PosterGrid.
    Q_INVOKABLE QObject *makePosterGridModel(QObject *sectionModel);

    // The section screen's own state over its section model (SectionScreenState).
    Q_INVOKABLE QObject *makeSectionScreen(QObject *sectionModel);
    // The detail page of the movie or series with this id in the model's
    // current result (the first entry with it); null when there is none.
    Q_INVOKABLE QObject *makeMovieDetail(QObject *sectionModel, qint64 id);
    Q_INVOKABLE QObject *makeSeriesDetail(QObject *sectionModel, qint64 id);
    // The Live TV channel list over its section model (LiveListModel).
    Q_INVOKABLE QObject *makeLiveList(QObject *sectionModel);


    // The messages of a screen: "before" (sign-in and accounts screens) or
    // "after" (home).
    Q_INVOKABLE QObject *makeMessagesUI(const QString &kind);
    // The account overlays' model; `owner` (the overlay view) deletes it.
    Q_INVOKABLE QObject *makeAccountOverlays(QObject *owner);
    // One run of the connection test; `owner` (the test's view) deletes it,
    // so the model goes with the view.
    Q_INVOKABLE QObject *makeSpeedTest(QObject *owner);
    // The WhatsApp links and contact number (the sign-in screen's request block).
    Q_INVOKABLE QObject *makeWhatsAppLinks();

    // The full-window player for a PlayItem on an engine (its integer
    // preference value); it makes the player's controller. Both players go
    // with their `owner` (the view): each holds two engines, which must not
    // wait for the script engine's garbage collection to be released.
    Q_INVOKABLE QObject *makePlayer(const QVariant &item, int engine, QObject *owner);
    // The controller of a live preview, on the automatic engine. Its owner
    // stops it when the preview goes away.
    Q_INVOKABLE QObject *makeInlineController(const QVariant &item, QObject *owner);

    // The prepared indexes every section model shares, built as catalogs load.
    SectionIndexCache &sectionIndexes() { return m_sectionIndexes; }

private:
    // Hands a freshly built view model to QML, which then owns it.
    static QObject *toQml(QObject *viewModel);
    // Hands a view model to QML that `owner` (the screen that asked) deletes with
    // itself; without an owner JavaScript owns it.
    static QObject *ownedBy(QObject *viewModel, QObject *owner);

    AppRoot &m_root;
    SectionIndexCache m_sectionIndexes;
};
