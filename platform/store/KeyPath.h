#pragma once

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/Predicate.h"
#include "platform/store/StoreError.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace platform::keypath {

// The properties a key path walks through: to-one relationships, then an attribute or a to-one.
using Steps = std::vector<const PropertyInfo *>;

std::optional<Steps> resolve(const ManagedObjectModel &model, const EntityDescription *entity,
                             const QString &keyPath, StoreError *error);
// As resolve, for a like comparison: the key path must end in a text attribute.
std::optional<Steps> likeSteps(const ManagedObjectModel &model, const EntityDescription *entity,
                               const QString &keyPath, StoreError *error);
// A predicate constant in the stored form of the property it meets.
QVariant coerce(const PropertyInfo *last, const QVariant &value);
// SQL text for `predicate` on the table aliased t0, with its values appended to `binds`.
bool renderSql(const ManagedObjectModel &model, const EntityDescription *entity, const Predicate &predicate,
               QString &sql, QVariantList &binds, StoreError *error);
// A double-quoted SQL identifier (model names are plain identifiers, checked when the model is finished).
QString quoted(const QString &identifier);

} // namespace platform::keypath
