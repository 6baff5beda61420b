#include "keycatcher.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>

KeyCatcher::KeyCatcher(QQuickItem *parent) : QQuickItem(parent) {}

KeyCatcher::~KeyCatcher()
{
    install(false);
}

KeyCatcher::Action KeyCatcher::actionFor(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Left:
        return Action::Left;
    case Qt::Key_Right:
        return Action::Right;
    case Qt::Key_Up:
        return Action::Up;
    case Qt::Key_Down:
        return Action::Down;
    case Qt::Key_Space:
        return Action::Space;
    case Qt::Key_F:
    case Qt::Key_M:
        // Shortcuts of the application and the desktop keep their letters.
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return Action::None;
        return key == Qt::Key_F ? Action::Full : Action::Mute;
    default:
        return Action::None;
    }
}

bool KeyCatcher::focusTakesText()
{
    QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // A field that cannot be seen (hidden, or inside a hidden screen) is not
    // being typed into, even when it still holds the focus.
    if (auto *item = qobject_cast<QQuickItem *>(focus); item && !item->isVisible())
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

void KeyCatcher::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        install(data.window != nullptr);
}

void KeyCatcher::install(bool on)
{
    if (on == m_installed)
        return;
    m_installed = on;
    if (on)
        qApp->installEventFilter(this);
    else if (qApp)
        qApp->removeEventFilter(this);
    emit activeChanged();
}

bool KeyCatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window first and is then handed to its items;
    // taking it at the window keeps it from every item.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        return handle(static_cast<QKeyEvent *>(event));
    return false;
}

bool KeyCatcher::handle(QKeyEvent *event)
{
    const Action action = actionFor(event->key(), event->modifiers());
    if (action == Action::None || focusTakesText())
        return false;
    switch (action) {
    case Action::Space:
        emit keySpace();
        break;
    case Action::Left:
        emit keyLeft();
        break;
    case Action::Right:
        emit keyRight();
        break;
    case Action::Up:
        emit keyUp();
        break;
    case Action::Down:
        emit keyDown();
        break;
    case Action::Mute:
        emit keyMute();
        break;
    case Action::Full:
        emit keyFull();
        break;
    case Action::None:
        break;
    }
    return true;
}
