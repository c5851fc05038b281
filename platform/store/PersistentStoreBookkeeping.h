#pragma once

// Internal to platform/store: the coordinator's bookkeeping that its reading and its writing share.

#include "platform/store/PersistentStoreCoordinator.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace storedetail {

// For each coordinator, the root entities whose table may hold rows: those with rows when the
// store was opened and those it has inserted into since.
class TablesWithRows {
public:
    void reset(const PersistentStoreCoordinator *coordinator)
    {
        std::lock_guard lock(m_mutex);
        m_roots.remove(coordinator);
    }
    void add(const PersistentStoreCoordinator *coordinator, const EntityDescription *root)
    {
        std::lock_guard lock(m_mutex);
        m_roots[coordinator].insert(root);
    }
    bool contains(const PersistentStoreCoordinator *coordinator, const EntityDescription *root) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_roots.constFind(coordinator);
        return found != m_roots.constEnd() && found->contains(root);
    }

private:
    mutable std::mutex m_mutex;
    QHash<const PersistentStoreCoordinator *, QSet<const EntityDescription *>> m_roots;
};

inline TablesWithRows &tablesWithRows()
{
    static TablesWithRows *tables = new TablesWithRows; // lives for the process
    return *tables;
}

} // namespace storedetail

// The keys and versions that queries gave, kept while the store's data stays as it was: asking
// again walks neither the table nor its index. SQLite's data version of the database changes with
// every commit to it, this connection's own and any other connection's, so lists taken at another
// data version are dropped unused. A few queries are kept; the oldest gives way.
class PersistentStoreCoordinator::KeyLists {
public:
    using Keys = std::vector<std::pair<qint64, qint64>>; // primary key, version
    const Keys *find(unsigned dataVersion, const QString &sql, const QVariantList &binds)
    {
        follow(dataVersion);
        for (const List &list : m_lists) {
            if (list.sql == sql && sameBinds(list.binds, binds))
                return &list.keys;
        }
        return nullptr;
    }
    void keep(unsigned dataVersion, const QString &sql, const QVariantList &binds, Keys keys)
    {
        follow(dataVersion);
        if (m_lists.size() == capacity)
            m_lists.pop_front();
        m_lists.push_back({sql, binds, std::move(keys)});
    }
    void clear() { m_lists.clear(); }

private:
    static constexpr size_t capacity = 8;
    struct List {
        QString sql;
        QVariantList binds;
        Keys keys;
    };
    // Of one type each, not only equal: 1 and 1.0 compare alike but bind differently.
    static bool sameBinds(const QVariantList &a, const QVariantList &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].metaType() != b[i].metaType() || a[i].isNull() != b[i].isNull() || a[i] != b[i])
                return false;
        }
        return true;
    }
    void follow(unsigned dataVersion)
    {
        if (dataVersion != m_dataVersion)
            m_lists.clear();
        m_dataVersion = dataVersion;
    }
    unsigned m_dataVersion = 0;
    std::deque<List> m_lists;
};

} // namespace platform
