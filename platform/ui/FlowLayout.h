#pragma once

#include "platform/core/IndexPath.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <vector>

namespace platform {

// The platform's flow layout, without widgets: items of each section placed in lines, one line
// after the other in the scroll direction. Vertical: items fill rows left to right and wrap;
// horizontal: items stand in one row side by side (the carousel). Sections follow each other
// with their insets.
class FlowLayout {
public:
    enum class ScrollDirection { Vertical, Horizontal };

    struct SectionMetrics {
        QMarginsF inset;
        qreal lineSpacing = 0;
        qreal interitemSpacing = 0;
        std::vector<QSizeF> itemSizes;
    };

    // Lays out for a view of `bounds` size.
    void prepare(ScrollDirection direction, const QSizeF &bounds, const std::vector<SectionMetrics> &sections);

    QSizeF contentSize() const { return m_contentSize; }
    bool contains(const IndexPath &indexPath) const;
    QRectF frameForItem(const IndexPath &indexPath) const;
    // Items whose frames intersect `rect`, in index order.
    std::vector<IndexPath> itemsIn(const QRectF &rect) const;
    int itemCount() const;

private:
    std::vector<std::vector<QRectF>> m_frames;
    QSizeF m_contentSize;
};

} // namespace platform
