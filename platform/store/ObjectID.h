#pragma once

#include <QHashFunctions>
#include <QMetaType>

#include <functional>

namespace platform {

class EntityDescription;

// The identity of a stored object: its root entity (the table it lives in) and its primary key.
// Keys are handed out by the coordinator when an object is inserted, so an object keeps one
// identity in the context that made it, in every parent context and in the store.
struct ObjectID {
    const EntityDescription *root = nullptr;
    qint64 pk = 0;

    bool isNull() const { return root == nullptr; }
    friend bool operator==(const ObjectID &a, const ObjectID &b) { return a.root == b.root && a.pk == b.pk; }
    friend bool operator!=(const ObjectID &a, const ObjectID &b) { return !(a == b); }
};

inline size_t qHash(const ObjectID &id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.root, id.pk);
}

} // namespace platform

template <>
struct std::hash<platform::ObjectID> {
    size_t operator()(const platform::ObjectID &id) const noexcept { return qHash(id); }
};

Q_DECLARE_METATYPE(platform::ObjectID)
