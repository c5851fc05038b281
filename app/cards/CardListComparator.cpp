/*
 * Compares two card lists by value: sizes first, then each position, where equal pointers, two
 * nulls included, settle it without reading the cards.
 */
#include "app/cards/CardListComparator.h"

namespace svk {

bool CardListComparator::isEqual(const CardList &first, const CardList &second)
{
    if (first.size() != second.size())
        return false;
    for (qsizetype i = 0; i < first.size(); ++i) {
        const CardPtr &a = first.at(i);
        const CardPtr &b = second.at(i);
        if (a == b)
            continue;
        if (!a || !b || !(*a == *b))
            return false;
    }
    return true;
}

} // namespace svk
