#pragma once

#include "QvError.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The owning containers that the lists of displays, programs, regions and
// their parts are built on. An item belongs to exactly one list; the list
// frees it when it is deleted, removed or cleared, or when the list goes.

namespace AutoFreeListDetail {
[[noreturn]] inline void indexOutOfBounds(qsizetype index)
{
    throw QvError(QStringLiteral("List index out of bounds (%1)").arg(index));
}
} // namespace AutoFreeListDetail

template <typename T>
class TAutoFreeList
{
    using Storage = std::vector<std::unique_ptr<T>>;

public:
    // Called for every item that enters or leaves the list (not for extracted
    // items). An exception thrown by a handler is swallowed: an owner's change
    // report must never stop a list operation halfway.
    using Event = std::function<void(T *item)>;
    Event OnAdded;
    Event OnRemoving;

    TAutoFreeList() = default;
    TAutoFreeList(const TAutoFreeList &) = delete;
    TAutoFreeList &operator=(const TAutoFreeList &) = delete;
    TAutoFreeList(TAutoFreeList &&) noexcept = default;
    TAutoFreeList &operator=(TAutoFreeList &&) noexcept = default;
    // Frees the items without calling OnRemoving: whoever set the handlers is
    // being destroyed as well.
    ~TAutoFreeList() = default;

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    T *at(int index) const
    {
        checkIndex(index, count());
        return m_items[std::size_t(index)].get();
    }
    T *operator[](int index) const { return at(index); }

    // -1 when the item is not in the list.
    int indexOf(const T *item) const
    {
        const auto found = std::find_if(m_items.begin(), m_items.end(), [item](const auto &p) { return p.get() == item; });
        return found == m_items.end() ? -1 : int(found - m_items.begin());
    }
    bool contains(const T *item) const { return indexOf(item) >= 0; }

    T *add(std::unique_ptr<T> item) { return insert(count(), std::move(item)); }

    T *insert(int index, std::unique_ptr<T> item)
    {
        checkIndex(index, count() + 1);
        T *raw = item.get();
        m_items.insert(m_items.begin() + index, std::move(item));
        notify(OnAdded, raw);
        return raw;
    }

    // Removes and frees the item at index.
    void Delete(int index)
    {
        std::unique_ptr<T> item = extractAt(index);
        notify(OnRemoving, item.get());
    }

    // Removes and frees the item; returns its former index, -1 when absent.
    int remove(T *item)
    {
        const int index = indexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }

    // Takes an item out without freeing it and without events; the caller owns
    // it now. Null when the item is not in the list.
    std::unique_ptr<T> extract(T *item)
    {
        const int index = indexOf(item);
        return index >= 0 ? extractAt(index) : nullptr;
    }

    std::unique_ptr<T> extractAt(int index)
    {
        checkIndex(index, count());
        std::unique_ptr<T> item = std::move(m_items[std::size_t(index)]);
        m_items.erase(m_items.begin() + index);
        return item;
    }

    // Removes and frees every item, first to last. The list is already empty
    // when OnRemoving runs.
    void clear()
    {
        Storage old = std::exchange(m_items, {});
        for (std::unique_ptr<T> &item : old) {
            notify(OnRemoving, item.get());
            item.reset();
        }
    }

    // Moves the item at `from` so that it ends up at index `to`.
    void move(int from, int to)
    {
        checkIndex(from, count());
        checkIndex(to, count());
        const auto first = m_items.begin();
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T **;
        using reference = T *;

        const_iterator() = default;
        explicit const_iterator(typename Storage::const_iterator it) : m_it(it) {}
        T *operator*() const { return m_it->get(); }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_it;
            return old;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        typename Storage::const_iterator m_it;
    };

    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    static void checkIndex(int index, int limit)
    {
        if (index < 0 || index >= limit)
            AutoFreeListDetail::indexOutOfBounds(index);
    }

    static void notify(const Event &event, T *item)
    {
        if (!event || !item)
            return;
        try {
            event(item);
        } catch (...) {
            // Swallowed on purpose, see Event.
        }
    }

    Storage m_items;
};

// A dictionary that owns its values: a value is freed when it is removed,
// replaced, cleared, or when the dictionary goes.
template <typename K, typename V>
class TAutoFreeValueDictionary
{
public:
    TAutoFreeValueDictionary() = default;
    TAutoFreeValueDictionary(const TAutoFreeValueDictionary &) = delete;
    TAutoFreeValueDictionary &operator=(const TAutoFreeValueDictionary &) = delete;
    TAutoFreeValueDictionary(TAutoFreeValueDictionary &&) noexcept = default;
    TAutoFreeValueDictionary &operator=(TAutoFreeValueDictionary &&) noexcept = default;

    int count() const { return int(m_values.size()); }
    bool contains(const K &key) const { return m_values.count(key) != 0; }

    // Null when the key is absent.
    V *value(const K &key) const
    {
        const auto found = m_values.find(key);
        return found == m_values.end() ? nullptr : found->second.get();
    }

    // Raises when the key is present already.
    V *add(const K &key, std::unique_ptr<V> value)
    {
        if (contains(key))
            throw QvError(QStringLiteral("Duplicates not allowed"));
        return addOrSetValue(key, std::move(value));
    }

    // Frees the value the key held before.
    V *addOrSetValue(const K &key, std::unique_ptr<V> value)
    {
        std::unique_ptr<V> &slot = m_values[key];
        slot = std::move(value);
        return slot.get();
    }

    // Frees the value; false when the key was absent.
    bool remove(const K &key) { return m_values.erase(key) != 0; }

    void clear() { m_values.clear(); }

private:
    std::map<K, std::unique_ptr<V>> m_values;
};
