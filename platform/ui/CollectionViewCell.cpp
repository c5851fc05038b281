/*
 * Only passes the parent on to ReusableView; adds no state.
 */
#include "platform/ui/CollectionViewCell.h"

namespace platform {

CollectionViewCell::CollectionViewCell(QWidget *parent)
    : ReusableView(parent)
{
}

} // namespace platform
