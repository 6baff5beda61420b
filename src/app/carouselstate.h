#pragma once

#include <QObject>
#include <algorithm>
#include <QtQml/qqmlregistration.h>

// Which promotion a carousel shows. With two or more, a tick (every 5 s) and
// a click each move on by one, wrapping round; a tick keeps its own rhythm
// whatever the clicks do. When the number of promotions changes to one that
// no longer reaches the index, the carousel starts again at the first.
class CarouselState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    // The promotion drawn: the index, held inside the list.
    Q_PROPERTY(int shown READ shown NOTIFY indexChanged)
    // More than one promotion: the timer runs, the dots show, clicks count.
    Q_PROPERTY(bool rotates READ rotates NOTIFY countChanged)
public:
    static constexpr int TickMs = 5000;

    using QObject::QObject;

    int count() const { return m_count; }
    void setCount(int count);
    int index() const { return m_index; }
    int shown() const { return m_count > 0 ? std::min(m_index, m_count - 1) : 0; }
    bool rotates() const { return m_count >= 2; }

    Q_INVOKABLE void tick() { advance(); }
    Q_INVOKABLE void click() { advance(); }

signals:
    void countChanged();
    void indexChanged();

private:
    void advance();

    int m_count = 0;
    int m_index = 0;
};
