#pragma once

#include "platform/core/IndexPath.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace platform {

// The look-ups a table and a collection view share over the cells they show, keyed by index path
// (a cell that was deleted under its view reads as none). Main thread only.
template <typename Cell>
class VisibleCells {
public:
    using Map = std::map<IndexPath, QPointer<Cell>>;

    static std::optional<IndexPath> indexPathForCell(const Map &cells, const QWidget *cell)
    {
        if (!cell)
            return std::nullopt;
        for (const auto &[indexPath, visible] : cells) {
            if (visible == cell)
                return indexPath;
        }
        return std::nullopt;
    }

    static Cell *cellAt(const Map &cells, const IndexPath &indexPath)
    {
        const auto it = cells.find(indexPath);
        return it == cells.end() ? nullptr : it->second.data();
    }

    // In index-path order.
    static std::vector<Cell *> cells(const Map &cells)
    {
        std::vector<Cell *> shown;
        for (const auto &[indexPath, cell] : cells) {
            if (cell)
                shown.push_back(cell);
        }
        return shown;
    }

    // In index-path order.
    static std::vector<IndexPath> indexPaths(const Map &cells)
    {
        std::vector<IndexPath> shown;
        for (const auto &[indexPath, cell] : cells) {
            if (cell)
                shown.push_back(indexPath);
        }
        return shown;
    }
};

} // namespace platform
