#pragma once

#include "legacysecretstore.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

// A legacy secret store held in memory, for tests and for runs without a
// desktop secret store. Thread-safe.
class MemorySecretStore : public LegacySecretStore
{
public:
    std::optional<QString> get(const QString &account) override;
    void remove(const QString &account) override;

    void put(const QString &account, const QString &value);
    bool contains(const QString &account) const;
    // Every account name remove() was called with, in order.
    QStringList removals() const;

private:
    mutable QMutex m_lock;
    QMap<QString, QString> m_items;
    QStringList m_removals;
};
