/*
 * Holds one menu entry's data and its child entries, and runs its script action when chosen. Every
 * property shares the one changed() signal, so a change to one re-evaluates bindings on the others
 * too.
 */
#include "lummenuitem.h"

LumMenuItem::LumMenuItem(QObject *parent)
    : QObject(parent)
{
}

void LumMenuItem::setTitle(const QString &v)
{
    if (m_title == v)
        return;
    m_title = v;
    emit changed();
}

void LumMenuItem::setIcon(const QString &v)
{
    if (m_icon == v)
        return;
    m_icon = v;
    emit changed();
}

void LumMenuItem::setDestructive(bool v)
{
    if (m_destructive == v)
        return;
    m_destructive = v;
    emit changed();
}

void LumMenuItem::setValue(const QVariant &v)
{
    // Not compared with the old value, so even an equal one emits changed().
    m_value = v;
    emit changed();
}

void LumMenuItem::setAction(const QJSValue &v)
{
    m_action = v;
    emit changed();
}

void LumMenuItem::appendChild(LumMenuItem *child)
{
    if (!child)
        return;
    // Only the pointer is stored; the child's parent and ownership stay as they were.
    m_children.append(child);
    emit changed();
}

QQmlListProperty<LumMenuItem> LumMenuItem::childList()
{
    return QQmlListProperty<LumMenuItem>(
        this, nullptr,
        [](QQmlListProperty<LumMenuItem> *list, LumMenuItem *child) {
            // Goes through appendChild(), so children declared in QML get the same null check and
            // signal.
            static_cast<LumMenuItem *>(list->object)->appendChild(child);
        },
        [](QQmlListProperty<LumMenuItem> *list) {
            return static_cast<LumMenuItem *>(list->object)->m_children.size();
        },
        [](QQmlListProperty<LumMenuItem> *list, qsizetype i) {
            return static_cast<LumMenuItem *>(list->object)->m_children.at(i);
        },
        [](QQmlListProperty<LumMenuItem> *list) {
            auto *self = static_cast<LumMenuItem *>(list->object);
            // Forgets the children without deleting them.
            self->m_children.clear();
            emit self->changed();
        });
}

void LumMenuItem::trigger()
{
    // An action never set is undefined and not callable; triggered() is still emitted.
    if (m_action.isCallable())
        m_action.call();
    emit triggered();
}
