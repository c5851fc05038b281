#pragma once

#include "ClaimKit/ui/kit/NibLoadableView.h"

#include <QString>

namespace ck {

// A cell's reuse identifier is its type's plain name ("RiscTableViewCell"), like its nib name.
struct ReusableView {
    template <typename Cell>
    static QString reuseIdentifier()
    {
        return NibLoadableView::nibName(Cell::staticMetaObject);
    }
};

} // namespace ck
