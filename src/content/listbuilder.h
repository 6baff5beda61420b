#pragma once

#include <QList>
#include <cstddef>
#include <utility>

// A list of records made by appending, then handed over as a QList. It is
// built in QList's own storage, so handing it over copies nothing, and the
// room an estimate left unused is given back where the block lies, where
// QList::squeeze() would move every record to a new block.
template <typename T>
class ListBuilder
{
    // Shrinking in place moves the records' bytes, as QList itself does when
    // it grows a list of relocatable records.
    static_assert(QTypeInfo<T>::isRelocatable && alignof(T) <= alignof(std::max_align_t));

public:
    qsizetype size() const { return m_d.size; }

    // Room for `n` records in all; taken only before the first record.
    void reserve(qsizetype n)
    {
        if (m_d.size == 0 && n > m_d.constAllocatedCapacity())
            m_d = QArrayDataPointer<T>(QTypedArrayData<T>::allocate(n));
    }
    // A new record at the end, to be filled in place.
    T &append()
    {
        m_d->emplace(m_d.size);
        return *(m_d.end() - 1);
    }
    void append(T &&record) { m_d->emplace(m_d.size, std::move(record)); }
    void removeLast() { m_d->truncate(size_t(m_d.size - 1)); }
    void clear() { m_d = QArrayDataPointer<T>(); }

    // The list, with no room beyond its records; the builder is left empty.
    QList<T> take()
    {
        if (m_d.size == 0) {
            clear();
            return {};
        }
        if (m_d.constAllocatedCapacity() > m_d.size)
            m_d->reallocate(m_d.size, QArrayData::KeepSize);
        return QList<T>(std::exchange(m_d, QArrayDataPointer<T>()));
    }

private:
    QArrayDataPointer<T> m_d;
};
