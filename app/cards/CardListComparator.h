#pragma once

#include "app/cards/Card.h"

namespace svk {

// Is a freshly read card list the one already held? Position by position, so the same cards in
// another order are another list.
class CardListComparator {
public:
    static bool isEqual(const CardList &first, const CardList &second);
};

} // namespace svk
