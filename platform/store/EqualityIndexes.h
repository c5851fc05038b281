#pragma once

#include "platform/store/ObjectID.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace platform {

class EntityDescription;

// Equality indexes over one context's inserted and updated objects: for a root entity and one of
// its slots, the objects that hold each value there. An index is built when a fetch first asks for
// it, kept up to date as those objects change, and dropped with the changes when they are saved.
// Guarded by its context's lock.
class EqualityIndexes {
public:
    // The key of a stored value. Numbers compare by value: an integral double meets the integer of
    // the same value.
    static QString key(const QVariant &stored);

    bool contains(const EntityDescription *root, int slot) const;
    // Builds the index of `slot` from the root's changed objects, given as ids and their values there.
    void build(const EntityDescription *root, int slot, const std::vector<std::pair<ObjectID, QVariant>> &objects);
    QSet<ObjectID> find(const EntityDescription *root, int slot, const QString &key) const;

    // An object that became changed (`values` by slot of its root) enters every index of its root;
    // one that stops being changed leaves them.
    void insert(const ObjectID &id, const std::vector<QVariant> &values);
    void remove(const ObjectID &id, const std::vector<QVariant> &values);
    // A changed object's value in `slot` goes from `before` to `after`.
    void change(const ObjectID &id, int slot, const QVariant &before, const QVariant &after);
    void clear() { m_indexes.clear(); }

private:
    QHash<const EntityDescription *, QHash<int, QHash<QString, QSet<ObjectID>>>> m_indexes;
};

} // namespace platform
