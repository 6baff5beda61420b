#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// The player's keyboard: while this (invisible) item is in a window, an
// application-wide event filter takes the arrows, the space bar, F and M
// before any item sees them and reports them as signals. F and M are left
// alone while Control, Alt or Meta is held (Shift does not count); every key
// is left alone while the focused object takes text input, so typing into a
// field never drives the player; a field that is not visible does not count. Escape is not taken: it belongs to the
// player's exit button.
class KeyCatcher : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
public:
    explicit KeyCatcher(QQuickItem *parent = nullptr);
    ~KeyCatcher() override;

    bool isActive() const { return m_installed; }

    enum class Action { None, Space, Left, Right, Up, Down, Mute, Full };
    // The action a key press maps to, by key and modifiers alone.
    static Action actionFor(int key, Qt::KeyboardModifiers modifiers);
    // Whether the application's focus object takes text input just now (a
    // hidden field does not).
    static bool focusTakesText();

signals:
    void keySpace();
    void keyLeft();
    void keyRight();
    void keyUp();
    void keyDown();
    void keyMute();
    void keyFull();
    void activeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install(bool on);
    bool handle(QKeyEvent *event);

    bool m_installed = false;
};
