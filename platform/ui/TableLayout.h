#pragma once

#include "platform/core/IndexPath.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace platform {

// The vertical geometry of a table, without widgets: the table header view, then per section its
// header, its rows and its footer, then the table footer view. Rows of automatic height carry an
// estimate until they are measured. Finding the rows in a band is a binary search, so a long
// table lays out in time that grows with the rows on screen, not with all rows.
class TableLayout {
public:
    struct Row {
        qreal height = 0;
        bool automatic = false; // sized from its cell
        bool measured = false;  // automatic and measured at the current width
    };
    struct Section {
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        std::vector<Row> rows;
    };

    void setSections(std::vector<Section> sections);
    std::vector<Section> &sections() { return m_sections; }
    const std::vector<Section> &sections() const { return m_sections; }
    void setHeaderViewHeight(qreal height);
    void setFooterViewHeight(qreal height);
    qreal headerViewHeight() const { return m_headerViewHeight; }
    qreal footerViewHeight() const { return m_footerViewHeight; }

    // Recomputes the positions after heights changed.
    void update();

    bool contains(const IndexPath &indexPath) const;
    qreal rowTop(const IndexPath &indexPath) const;
    qreal rowHeight(const IndexPath &indexPath) const;
    qreal sectionHeaderTop(int section) const;
    qreal sectionFooterTop(int section) const;
    qreal footerViewTop() const;
    qreal contentHeight() const;
    int rowCount() const { return static_cast<int>(m_flat.size()); }

    // Rows that overlap the band [top, bottom), in order.
    std::vector<IndexPath> rowsIn(qreal top, qreal bottom) const;

private:
    struct FlatRow {
        IndexPath indexPath;
        qreal top = 0;
        qreal height = 0;
    };

    std::vector<Section> m_sections;
    std::vector<qreal> m_sectionTops;
    std::vector<std::vector<qreal>> m_rowTops;
    std::vector<FlatRow> m_flat;
    qreal m_headerViewHeight = 0;
    qreal m_footerViewHeight = 0;
    qreal m_contentHeight = 0;
};

} // namespace platform
