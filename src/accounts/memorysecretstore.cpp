#include "memorysecretstore.h"

std::optional<QString> MemorySecretStore::get(const QString &account)
{
    QMutexLocker l(&m_lock);
    const auto it = m_items.constFind(account);
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::remove(const QString &account)
{
    QMutexLocker l(&m_lock);
    m_items.remove(account);
    m_removals << account;
}

void MemorySecretStore::put(const QString &account, const QString &value)
{
    QMutexLocker l(&m_lock);
    m_items.insert(account, value);
}

bool MemorySecretStore::contains(const QString &account) const
{
    QMutexLocker l(&m_lock);
    return m_items.contains(account);
}

QStringList MemorySecretStore::removals() const
{
    QMutexLocker l(&m_lock);
    return m_removals;
}
