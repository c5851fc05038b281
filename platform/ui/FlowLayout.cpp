/*
 * Computes where the items of a sectioned list stand, without drawing anything. One pass of
 * prepare turns the section metrics into item frames and a content size; the queries only read
 * what that pass stored, so prepare has to run again when bounds, direction or metrics change.
 * Both scroll directions share the code: it measures along and across the lines and picks x and y
 * only as a frame or the content size is written.
 */
#include "platform/ui/FlowLayout.h"

#include <algorithm>

namespace platform {

void FlowLayout::prepare(ScrollDirection direction, const QSizeF &bounds, const std::vector<SectionMetrics> &sections)
{
    const bool vertical = direction == ScrollDirection::Vertical;
    // Work in (along the line, across the lines) coordinates; map back at the end.
    auto along = [vertical](const QSizeF &size) { return vertical ? size.width() : size.height(); };
    auto across = [vertical](const QSizeF &size) { return vertical ? size.height() : size.width(); };

    // Frames of an earlier call are dropped, and a section without items still gets its entry, so
    // index paths keep matching the section numbers.
    m_frames.assign(sections.size(), {});
    qreal position = 0; // across the lines, in the scroll direction
    for (size_t s = 0; s < sections.size(); ++s) {
        const SectionMetrics &section = sections[s];
        const qreal lineStartInset = vertical ? section.inset.left() : section.inset.top();
        const qreal lineEndInset = vertical ? section.inset.right() : section.inset.bottom();
        const qreal sectionStartInset = vertical ? section.inset.top() : section.inset.left();
        const qreal sectionEndInset = vertical ? section.inset.bottom() : section.inset.right();
        const qreal available = std::max<qreal>(0, along(bounds) - lineStartInset - lineEndInset);

        position += sectionStartInset;
        auto &frames = m_frames[s];
        frames.resize(section.itemSizes.size());
        size_t first = 0;
        bool firstLine = true;
        while (first < section.itemSizes.size()) {
            // Fill one line with as many items as fit (at least one).
            size_t last = first;
            // The first item is taken without a check, so one longer than the line stands alone
            // and the outer loop still moves on. With 300 available, spacing 10 and items of 90,
            // used grows 90, 190, 290; a fourth would need 390, so the line closes at three.
            qreal used = along(section.itemSizes[first]);
            while (last + 1 < section.itemSizes.size()
                   && used + section.interitemSpacing + along(section.itemSizes[last + 1]) <= available) {
                ++last;
                used += section.interitemSpacing + along(section.itemSizes[last]);
            }
            if (!firstLine)
                position += section.lineSpacing;
            firstLine = false;
            qreal lineDepth = 0;
            for (size_t i = first; i <= last; ++i)
                lineDepth = std::max(lineDepth, across(section.itemSizes[i]));
            // As the platform: a full line spreads its spare room between the items; the last
            // line keeps the minimum spacing.
            const size_t count = last - first + 1;
            const bool lastLine = last + 1 == section.itemSizes.size();
            // Those three items get 10 + (300 - 290) / 2 = 15 between them, and the last ends
            // exactly at 300. With two or more items the fit test has passed, so the spare room is
            // not negative.
            const qreal spacing = count > 1 && !lastLine ? section.interitemSpacing + (available - used) / (count - 1)
                                                         : section.interitemSpacing;
            qreal cursor = lineStartInset;
            for (size_t i = first; i <= last; ++i) {
                const QSizeF size = section.itemSizes[i];
                const qreal offsetAcross = (lineDepth - across(size)) / 2;
                frames[i] = vertical ? QRectF(cursor, position + offsetAcross, size.width(), size.height())
                                     : QRectF(position + offsetAcross, cursor, size.width(), size.height());
                cursor += along(size) + spacing;
            }
            position += lineDepth;
            first = last + 1;
        }
        position += sectionEndInset;
    }
    m_contentSize = vertical ? QSizeF(bounds.width(), position) : QSizeF(position, bounds.height());
}

bool FlowLayout::contains(const IndexPath &indexPath) const
{
    // The section is checked before the row, because the row check already indexes m_frames with
    // it.
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(m_frames.size()) && indexPath.row >= 0
           && indexPath.row < static_cast<int>(m_frames[indexPath.section].size());
}

QRectF FlowLayout::frameForItem(const IndexPath &indexPath) const
{
    return contains(indexPath) ? m_frames[indexPath.section][indexPath.row] : QRectF();
}

std::vector<IndexPath> FlowLayout::itemsIn(const QRectF &rect) const
{
    std::vector<IndexPath> items;
    for (size_t s = 0; s < m_frames.size(); ++s) {
        for (size_t i = 0; i < m_frames[s].size(); ++i) {
            const QRectF &frame = m_frames[s][i];
            // Frames that only touch the edge of the rectangle do not count, nor do items of zero
            // width or height.
            if (frame.intersects(rect) && !frame.isEmpty())
                items.push_back(IndexPath{static_cast<int>(s), static_cast<int>(i)});
        }
    }
    return items;
}

int FlowLayout::itemCount() const
{
    int count = 0;
    for (const auto &frames : m_frames)
        count += static_cast<int>(frames.size());
    return count;
}

} // namespace platform
