/*
 * Lets the kit's nib-backed views register themselves, so that later loads by type name can find
 * them.
 */
#include "ClaimKit/ui/kit/KitViews.h"

#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFCell.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

namespace ck {

void installKitViews()
{
    SVKFFTextField::registerNib();
    SVKFFActivityIndicator::registerNib();
    SVKFFCell::registerNib();
}

} // namespace ck
