#pragma once

#include "platform/store/Predicate.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform {

// What to fetch: objects of an entity (and of every entity below it), filtered, sorted by the
// store, at most `fetchLimit` of them. Changes not yet saved in the context and its parents are
// taken into account.
struct FetchRequest {
    QString entityName;
    Predicate predicate;
    std::vector<SortDescriptor> sortDescriptors;
    std::optional<int> fetchLimit;

    FetchRequest() = default;
    explicit FetchRequest(QString entity) : entityName(std::move(entity)) {}
};

// Deletes the rows that a fetch request matches straight in the store, without loading them.
// Contexts are not told: objects they have loaded stay as they are.
struct BatchDeleteRequest {
    FetchRequest fetchRequest;
    explicit BatchDeleteRequest(FetchRequest request) : fetchRequest(std::move(request)) {}
};

} // namespace platform
