#pragma once

#include "platform/store/KeyPath.h"
#include "platform/store/ObjectID.h"
#include "platform/store/Predicate.h"
#include "platform/store/StoreError.h"

#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class EntityDescription;
class ManagedObject;
class ManagedObjectModel;

// A predicate with its key paths resolved and its constants in stored form, for testing objects
// in memory the way the store tests rows: a context matches its unsaved objects with it.
class ObjectPredicate {
public:
    // Resolves `node` for objects of `entity`; false, with `error` set, when a key path does not
    // resolve. A default-made predicate matches nothing.
    static bool compile(const ManagedObjectModel &model, const EntityDescription *entity, const Predicate::Node &node,
                        ObjectPredicate &out, StoreError *error);

    // The object a to-one relationship points at, as the matching context sees it (null: none).
    using Resolve = std::function<std::shared_ptr<ManagedObject>(const ObjectID &)>;
    bool matches(const ManagedObject &object, const ManagedObjectModel &model, const Resolve &resolve) const;

    // An equality on an attribute of the object itself that every match meets, so that an
    // equality index can narrow the candidates; null when there is none.
    const ObjectPredicate *equalityProbe() const;
    // For an equality probe: the slot it compares and the stored value it wants there.
    int probeSlot() const { return m_steps.front()->slot; }
    const QVariant &probeValue() const { return m_constants.front(); }

private:
    Predicate::Node::Op m_op = Predicate::Node::Op::False;
    keypath::Steps m_steps;
    QVariantList m_constants;
    std::vector<ObjectPredicate> m_children;
};

} // namespace platform
