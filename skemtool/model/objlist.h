#pragma once
// A keyed list of model objects, the container of every list of the model.
//
// Keys are found without regard to letter case. A sorted list keeps its keys in
// case-insensitive order and ignores a key it already holds (the first object
// stays; an owning list frees the refused newcomer). An unsorted list keeps the
// order of insertion. An owning list frees its objects; a shared list only points
// at objects that another list owns.

#include <QString>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace skem::model {

template<class T>
class TObjList
{
public:
    enum Order { Unsorted, Sorted };
    enum Ownership { Owning, Shared };

    struct Entry
    {
        QString key;
        T *object = nullptr;
    };

    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T **;
        using reference = T *;
        using EntryIt = typename std::vector<Entry>::const_iterator;
        explicit iterator(EntryIt it) : m_it(it) {}
        T *operator*() const { return m_it->object; }
        iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const iterator &other) const { return m_it != other.m_it; }
        bool operator==(const iterator &other) const { return m_it == other.m_it; }

    private:
        EntryIt m_it;
    };

    explicit TObjList(Order order = Sorted, Ownership ownership = Owning)
        : m_sorted(order == Sorted), m_owning(ownership == Owning)
    {}
    ~TObjList() { clear(); }
    TObjList(const TObjList &) = delete;
    TObjList &operator=(const TObjList &) = delete;

    // Adds to an owning list; returns the object that the key now names.
    T *add(const QString &key, std::unique_ptr<T> object)
    {
        Q_ASSERT(m_owning);
        return insert(key, object.release());
    }
    // Adds to a shared list; the caller's owner keeps the object.
    T *addShared(const QString &key, T *object)
    {
        Q_ASSERT(!m_owning);
        return insert(key, object);
    }

    T *find(const QString &key) const
    {
        const int i = indexOf(key);
        return i < 0 ? nullptr : m_entries[size_t(i)].object;
    }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    int indexOf(const QString &key) const
    {
        if (m_sorted) {
            const int i = lowerBound(key);
            if (i < count() && compareKeys(m_entries[size_t(i)].key, key) == 0)
                return i;
            return -1;
        }
        for (int i = 0; i < count(); ++i)
            if (compareKeys(m_entries[size_t(i)].key, key) == 0)
                return i;
        return -1;
    }
    int indexOfObject(const T *object) const
    {
        for (int i = 0; i < count(); ++i)
            if (m_entries[size_t(i)].object == object)
                return i;
        return -1;
    }

    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    T *at(int i) const { return m_entries[size_t(i)].object; }
    const QString &keyAt(int i) const { return m_entries[size_t(i)].key; }

    // Removes the entry; an owning list frees its object.
    void removeAt(int i)
    {
        T *object = m_entries[size_t(i)].object;
        m_entries.erase(m_entries.begin() + i);
        if (m_owning)
            delete object;
    }
    // Removes the entry and hands its object to the caller.
    T *take(int i)
    {
        T *object = m_entries[size_t(i)].object;
        m_entries.erase(m_entries.begin() + i);
        return object;
    }
    bool removeObject(const T *object)
    {
        const int i = indexOfObject(object);
        if (i >= 0)
            removeAt(i);
        return i >= 0;
    }

    void clear()
    {
        if (m_owning)
            for (Entry &e : m_entries)
                delete e.object;
        m_entries.clear();
    }

    iterator begin() const { return iterator(m_entries.cbegin()); }
    iterator end() const { return iterator(m_entries.cend()); }

    static int compareKeys(const QString &a, const QString &b)
    {
        return QString::compare(a, b, Qt::CaseInsensitive);
    }

private:
    int lowerBound(const QString &key) const
    {
        int lo = 0;
        int hi = count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareKeys(m_entries[size_t(mid)].key, key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    T *insert(const QString &key, T *object)
    {
        if (m_sorted) {
            const int i = lowerBound(key);
            if (i < count() && compareKeys(m_entries[size_t(i)].key, key) == 0) {
                if (m_owning && m_entries[size_t(i)].object != object)
                    delete object;
                return m_entries[size_t(i)].object;
            }
            m_entries.insert(m_entries.begin() + i, Entry{key, object});
        } else {
            m_entries.push_back(Entry{key, object});
        }
        return object;
    }

    std::vector<Entry> m_entries;
    bool m_sorted;
    bool m_owning;
};

} // namespace skem::model
