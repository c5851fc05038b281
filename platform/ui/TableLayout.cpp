/*
 * Turns the heights of sections and rows into y positions with one running sum, then answers
 * position queries from the stored results. setSections() recomputes at once, while new header or
 * footer view heights and edits made through sections() count only after the next update().
 * Besides the tops per section, update() keeps a flat list of the rows in order, which rowsIn()
 * searches.
 */
#include "platform/ui/TableLayout.h"

#include <algorithm>

namespace platform {

void TableLayout::setSections(std::vector<Section> sections)
{
    m_sections = std::move(sections);
    update();
}

void TableLayout::setHeaderViewHeight(qreal height) { m_headerViewHeight = height; }

void TableLayout::setFooterViewHeight(qreal height) { m_footerViewHeight = height; }

// With a header view of 10, a section header of 20, two rows of 44 and a section footer of 5, the
// row tops are 30 and 74 and the content ends at 123, plus the footer view.
void TableLayout::update()
{
    m_sectionTops.assign(m_sections.size(), 0);
    m_rowTops.assign(m_sections.size(), {});
    m_flat.clear();
    qreal y = m_headerViewHeight;
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        m_sectionTops[s] = y;
        y += section.headerHeight;
        auto &tops = m_rowTops[s];
        tops.resize(section.rows.size());
        for (size_t r = 0; r < section.rows.size(); ++r) {
            tops[r] = y;
            m_flat.push_back({IndexPath{static_cast<int>(s), static_cast<int>(r)}, y, section.rows[r].height});
            y += section.rows[r].height;
        }
        y += section.footerHeight;
    }
    m_contentHeight = y + m_footerViewHeight;
}

bool TableLayout::contains(const IndexPath &indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(m_sections.size()) && indexPath.row >= 0
           && indexPath.row < static_cast<int>(m_sections[indexPath.section].rows.size());
}

// An index path outside the table gives 0, which is also the top of a first row with nothing above
// it; use contains() to tell them apart.
qreal TableLayout::rowTop(const IndexPath &indexPath) const
{
    return contains(indexPath) ? m_rowTops[indexPath.section][indexPath.row] : 0;
}

qreal TableLayout::rowHeight(const IndexPath &indexPath) const
{
    return contains(indexPath) ? m_sections[indexPath.section].rows[indexPath.row].height : 0;
}

qreal TableLayout::sectionHeaderTop(int section) const
{
    return section >= 0 && section < static_cast<int>(m_sectionTops.size()) ? m_sectionTops[section] : 0;
}

qreal TableLayout::sectionFooterTop(int section) const
{
    if (section < 0 || section >= static_cast<int>(m_sections.size()))
        return 0;
    qreal y = m_sectionTops[section] + m_sections[section].headerHeight;
    for (const Row &row : m_sections[section].rows)
        y += row.height;
    return y;
}

qreal TableLayout::footerViewTop() const { return m_contentHeight - m_footerViewHeight; }

qreal TableLayout::contentHeight() const { return m_contentHeight; }

// The search needs row bottoms that never decrease, so heights must not be negative. With rows of
// 44 starting at 0, the band from 44 to 100 skips row 0, which ends exactly at 44, and returns
// rows 1 and 2.
std::vector<IndexPath> TableLayout::rowsIn(qreal top, qreal bottom) const
{
    std::vector<IndexPath> rows;
    // The first row whose bottom lies below `top`.
    auto it = std::partition_point(m_flat.begin(), m_flat.end(),
                                   [top](const FlatRow &row) { return row.top + row.height <= top; });
    for (; it != m_flat.end() && it->top < bottom; ++it) {
        if (it->height > 0) // a row of no height gets no cell
            rows.push_back(it->indexPath);
    }
    return rows;
}

} // namespace platform
