#pragma once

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

    // The full-window player for a PlayItem on an engine (its integer
    // preference value); it makes the player's controller.
    Q_INVOKABLE QObject *makePlayer(const QVariant &item, int engine);
    // The controller of a live preview, on the automatic engine. Its owner
    // stops it when the preview goes away.
    Q_INVOKABLE QObject *makeInlineController(const QVariant &item);
    // What the section screen's stand-in plays: the first channel (with the
    // whole list for zapping) or the first movie of the section's catalog;
    // null when there is none or no session.
    Q_INVOKABLE QVariant firstItem(const QString &section) const;

private:
    // Hands a freshly built view model to QML, which then owns it.
    static QObject *toQml(QObject *viewModel);

    AppRoot &m_root;
};
