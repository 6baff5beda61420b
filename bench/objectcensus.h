#pragma once

// A count of the live QObjects by class, through QtCore's object hooks (the
// ones debugging tools use): what a run of plays leaves behind shows up as a
// class whose count grows with the number of plays. Objects made before
// start() are not counted.
#include <QHash>
#include <QObject>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_set>
#include <vector>

// QtCore's hook table (qhooks_p.h): slot 3 is called from every QObject's
// constructor, slot 4 from every destructor, on whichever thread runs them.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace ObjectCensus {

struct Live
{
    std::mutex lock;
    std::unordered_set<QObject *> objects;
    quintptr chainedAdd = 0;
    quintptr chainedRemove = 0;
};

inline Live &live()
{
    static Live l;
    return l;
}

inline void added(QObject *o)
{
    Live &l = live();
    {
        std::lock_guard g(l.lock);
        l.objects.insert(o);
    }
    if (l.chainedAdd)
        reinterpret_cast<void (*)(QObject *)>(l.chainedAdd)(o);
}

inline void removed(QObject *o)
{
    Live &l = live();
    {
        std::lock_guard g(l.lock);
        l.objects.erase(o);
    }
    if (l.chainedRemove)
        reinterpret_cast<void (*)(QObject *)>(l.chainedRemove)(o);
}

inline void start()
{
    constexpr int AddQObject = 3, RemoveQObject = 4;
    Live &l = live();
    l.chainedAdd = qtHookData[AddQObject];
    l.chainedRemove = qtHookData[RemoveQObject];
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

using Counts = QHash<QString, int>;

// Live objects by class name, read on the main thread.
inline Counts take()
{
    Counts counts;
    Live &l = live();
    std::lock_guard g(l.lock);
    for (QObject *o : l.objects)
        ++counts[QString::fromLatin1(o->metaObject()->className())];
    return counts;
}

// The classes whose count changed from `before` to `after`, largest growth first.
inline void printGrowth(const Counts &before, const Counts &after, const char *title)
{
    std::vector<std::pair<int, QString>> rows;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() != before.value(it.key()))
            rows.emplace_back(it.value() - before.value(it.key()), it.key());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!after.contains(it.key()))
            rows.emplace_back(-it.value(), it.key());
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("  live QObjects %s (%d classes changed):\n", title, int(rows.size()));
    int shown = 0;
    for (const auto &[delta, name] : rows) {
        if (++shown > 40)
            break;
        std::printf("    %+6d  %s (%d)\n", delta, qPrintable(name), after.value(name));
    }
}

} // namespace ObjectCensus
