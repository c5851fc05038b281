/*
 * Turns a predicate tree into one that can be tested against objects in memory. compile() walks
 * the nodes once, resolving key paths to slots and constants to comparable values. matches() then
 * follows the same tree for each object, asking the caller's resolve function for the objects that
 * relationships lead to. equalityProbe() picks out a condition that a caller can look up in an
 * index before running matches() on what is left.
 */
#include "platform/store/ObjectPredicate.h"

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoredValue.h"

#include <algorithm>

namespace platform {

bool ObjectPredicate::compile(const ManagedObjectModel &model, const EntityDescription *entity,
                              const Predicate::Node &node, ObjectPredicate &out, StoreError *error)
{
    using Op = Predicate::Node::Op;
    out.m_op = node.op;
    switch (node.op) {
    case Op::False:
        return true;
    case Op::Equal:
    case Op::In:
    case Op::Like: {
        auto steps = node.op == Op::Like ? keypath::likeSteps(model, entity, node.keyPath, error)
                                         : keypath::resolve(model, entity, node.keyPath, error);
        if (!steps)
            return false;
        // Equal keeps one constant and In one per listed value, coerced to the last step's
        // property because that is the slot matches() compares. Like keeps its pattern as text.
        out.m_steps = std::move(*steps);
        if (node.op == Op::Like) {
            out.m_constants << node.value.toString();
            return true;
        }
        if (node.op == Op::Equal)
            out.m_constants << keypath::coerce(out.m_steps.back(), node.value);
        for (const QVariant &value : node.values)
            out.m_constants << keypath::coerce(out.m_steps.back(), value);
        return true;
    }
    case Op::Not:
    case Op::And:
    case Op::Or:
        out.m_children.resize(node.op == Op::Not ? 1 : 2);
        if (!compile(model, entity, *node.left, out.m_children[0], error))
            return false;
        return node.op == Op::Not || compile(model, entity, *node.right, out.m_children[1], error);
    }
    return false;
}

bool ObjectPredicate::matches(const ManagedObject &object, const ManagedObjectModel &model, const Resolve &resolve) const
{
    using Op = Predicate::Node::Op;
    switch (m_op) {
    case Op::False:
        return false;
    case Op::Equal:
    case Op::In:
    case Op::Like: {
        // Steps before the last are to-one slots holding a primary key. With two steps the loop
        // runs once and the last slot is read after it. An unset or unresolved link ends the walk
        // and leaves the value invalid.
        const ManagedObject *current = &object;
        // Owns the object that current points into, which may have no other owner here.
        std::shared_ptr<ManagedObject> hold;
        for (size_t i = 0; i + 1 < m_steps.size(); ++i) {
            const QVariant &pk = current->m_values[m_steps[i]->slot];
            if (!pk.isValid()) {
                current = nullptr;
                break;
            }
            const EntityDescription *destination = model.entityNamed(m_steps[i]->relationship->destination);
            hold = resolve({destination->rootEntity(), pk.toLongLong()});
            current = hold.get();
            if (!current)
                break;
        }
        const QVariant value = current ? current->m_values[m_steps.back()->slot] : QVariant();
        if (m_op == Op::Like)
            return value.isValid() && !value.isNull() && Predicate::likeMatches(value.toString(), m_constants.front().toString());
        if (m_op == Op::Equal)
            return storedvalue::equal(value, m_constants.front());
        if (!value.isValid())
            return false;
        return std::any_of(m_constants.begin(), m_constants.end(),
                           [&](const QVariant &candidate) { return storedvalue::equal(value, candidate); });
    }
    case Op::Not:
        // Plain two-valued negation: a Like on an unset value is false, so its Not is true.
        return !m_children[0].matches(object, model, resolve);
    case Op::And:
        return m_children[0].matches(object, model, resolve) && m_children[1].matches(object, model, resolve);
    case Op::Or:
        return m_children[0].matches(object, model, resolve) || m_children[1].matches(object, model, resolve);
    }
    return false;
}

const ObjectPredicate *ObjectPredicate::equalityProbe() const
{
    using Op = Predicate::Node::Op;
    if (m_op == Op::Equal && m_steps.size() == 1)
        return this;
    // Both sides of And must hold, so a probe from either is enough: (a = 1 or b = 2) and c = 3
    // gives c = 3. Or and Not give none, since a match need not meet the equality inside them.
    if (m_op == Op::And) {
        if (const ObjectPredicate *left = m_children[0].equalityProbe())
            return left;
        return m_children[1].equalityProbe();
    }
    return nullptr;
}

} // namespace platform
