/*
 * Keeps the results in one process-wide list of pairs, each keyed by a weak reference so that the
 * list does not keep a report alive. The public calls reach it through entryOf(), which first
 * drops the entries of expired reports and then searches for the given one. Reading never creates
 * an entry; only append() does.
 */
#include "ClaimKit/calculator/CalculatorResults.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ck {

namespace {

using Entry = std::pair<std::weak_ptr<const IncidentReportType>, std::vector<CalculatorResult>>;

std::vector<Entry> &table()
{
    static std::vector<Entry> entries;
    return entries;
}

// Compares ownership, not addresses, so a new report placed at a freed address is not mistaken for
// the old one.
bool sameOwner(const std::weak_ptr<const IncidentReportType> &a, const std::weak_ptr<const IncidentReportType> &b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// The entry of a live report, dropping those of reports that are gone on the way.
Entry *entryOf(const IncidentReportType &report, bool create)
{
    auto &entries = table();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry &entry) { return entry.first.expired(); }),
                  entries.end());
    const std::weak_ptr<const IncidentReportType> key = report.weak_from_this();
    if (key.expired())
        return nullptr; // a report that is not shared cannot be told apart from a later one
    for (Entry &entry : entries) {
        if (sameOwner(entry.first, key))
            return &entry;
    }
    if (!create)
        return nullptr;
    // The returned pointer is good only until the next entryOf() call, which may erase entries or
    // make the vector grow.
    entries.emplace_back(key, std::vector<CalculatorResult>());
    return &entries.back();
}

} // namespace

std::vector<CalculatorResult> CalculatorResults::of(const IncidentReportType &report)
{
    const Entry *entry = entryOf(report, false);
    return entry ? entry->second : std::vector<CalculatorResult>();
}

void CalculatorResults::append(const IncidentReportType &report, CalculatorResult result)
{
    if (Entry *entry = entryOf(report, true))
        entry->second.push_back(std::move(result));
}

CreateClaimCalculatorRequestPayload CalculatorResults::createClaimCalculatorPayload(const IncidentReportType &report)
{
    return CreateClaimCalculatorRequestPayload(of(report));
}

} // namespace ck
