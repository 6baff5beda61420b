#pragma once

#include <QObject>
#include <algorithm>
#include <QtQml/qqmlregistration.h>

// Which promotion a carousel shows. With two or more, a tick (every 5 s) and
// a click each move on by one, wrapping round; a tick keeps its own rhythm
// whatever the clicks do. A click's change fades in 0.4 s, a tick's in 0.5 s. When the number of promotions changes to one that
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
    // How long the change to the promotion now shown fades, in ms; set before
    // the index moves, so an animation started by the move takes it.
    Q_PROPERTY(int fadeMs READ fadeMs NOTIFY fadeMsChanged)
public:
    static constexpr int TickMs = 5000;
    static constexpr int TickFadeMs = 500;
    static constexpr int ClickFadeMs = 400;

    using QObject::QObject;

    int count() const { return m_count; }
    void setCount(int count);
    int index() const { return m_index; }
    int shown() const { return m_count > 0 ? std::min(m_index, m_count - 1) : 0; }
    bool rotates() const { return m_count >= 2; }

    int fadeMs() const { return m_fadeMs; }

    Q_INVOKABLE void tick() { advance(TickFadeMs); }
    Q_INVOKABLE void click() { advance(ClickFadeMs); }

signals:
    void countChanged();
    void indexChanged();
    void fadeMsChanged();

private:
    void advance(int fadeMs);

    int m_count = 0;
    int m_index = 0;
    int m_fadeMs = TickFadeMs;
};
