#pragma once

#include "sectionindex.h"

#include <QObject>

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

    // The sections' prepared search and sort indexes, shared by their screens.
    SectionIndexCache &sectionIndexes() { return m_sectionIndexes; }

private:
    // Hands a freshly built view model to QML, which then owns it.
    static QObject *toQml(QObject *viewModel);
    // Parents the view model to the screen that asked for it: it goes with the screen.
    static QObject *owned(QObject *viewModel, QObject *owner);

    AppRoot &m_root;
    SectionIndexCache m_sectionIndexes;
};
