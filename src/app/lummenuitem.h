#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One entry of a LumMenu. Screens declare these (or plain objects with the
// same fields) each time they build a menu:
//
//   LumMenuItem { title: qsTr(...); icon: "globe"; value: "English"
//       LumMenuItem { title: "English"; icon: "checkmark"; action: () => ... }
//   }
//
// An entry with children opens a submenu instead of acting; menus are at most
// two levels deep.
class LumMenuItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("DefaultProperty", "children")
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // A symbol name (see Icons) shown before the title; "" for none.
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
    Q_PROPERTY(bool destructive READ destructive WRITE setDestructive NOTIFY changed)
    // For an entry with children, the current choice shown after the title;
    // undefined or null for none.
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QQmlListProperty<LumMenuItem> children READ childList NOTIFY changed)
    // Run when the entry is chosen (a function without arguments).
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY changed)

public:
    explicit LumMenuItem(QObject *parent = nullptr);

    QUuid id() const { return m_id; }
    QString title() const { return m_title; }
    void setTitle(const QString &v);
    QString icon() const { return m_icon; }
    void setIcon(const QString &v);
    bool destructive() const { return m_destructive; }
    void setDestructive(bool v);
    QVariant value() const { return m_value; }
    void setValue(const QVariant &v);
    QJSValue action() const { return m_action; }
    void setAction(const QJSValue &v);

    QQmlListProperty<LumMenuItem> childList();
    const QList<LumMenuItem *> &childItems() const { return m_children; }
    void appendChild(LumMenuItem *child);

    // Runs the action, then announces it.
    Q_INVOKABLE void trigger();

signals:
    void changed();
    void triggered();

private:
    const QUuid m_id = QUuid::createUuid();
    QString m_title;
    QString m_icon;
    bool m_destructive = false;
    QVariant m_value;
    QList<LumMenuItem *> m_children;
    QJSValue m_action;
};
