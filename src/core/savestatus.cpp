#include "savestatus.h"

#include <QMetaObject>

SaveStatus::SaveStatus(QObject *parent) : QObject(parent) {}

void SaveStatus::report(const QString &store, bool saved)
{
    bool show = false;
    {
        QMutexLocker l(&m_lock);
        const bool anyBefore = !m_failing.isEmpty();
        if (saved) {
            m_failing.remove(store);
            return;
        }
        m_failing.insert(store);
        if (!anyBefore && !m_notice) {
            m_notice = true;
            ++m_shown;
            show = true;
        }
    }
    if (show)
        QMetaObject::invokeMethod(this, [this] { emit noticeChanged(); }, Qt::AutoConnection);
}

bool SaveStatus::failing() const
{
    QMutexLocker l(&m_lock);
    return !m_failing.isEmpty();
}

bool SaveStatus::failing(const QString &store) const
{
    QMutexLocker l(&m_lock);
    return m_failing.contains(store);
}

bool SaveStatus::notice() const
{
    QMutexLocker l(&m_lock);
    return m_notice;
}

int SaveStatus::noticesShown() const
{
    QMutexLocker l(&m_lock);
    return m_shown;
}

void SaveStatus::dismiss()
{
    {
        QMutexLocker l(&m_lock);
        if (!m_notice)
            return;
        m_notice = false;
    }
    emit noticeChanged();
}
