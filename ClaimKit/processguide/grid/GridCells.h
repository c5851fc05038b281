#pragma once

#include "ClaimKit/model/RawValueEnum.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"

#include <QString>

#include <array>
#include <optional>

namespace ck {

// The kinds of grid answer cell; the raw value names the cell's layout, reuseIdentifier the
// identifier it is registered under.
enum class GridCells { DropDown, DateDropDown, TextFieldCell, BooleanCell, MultiSelectCell };

template <>
struct RawValues<GridCells> {
    static constexpr std::array<std::pair<GridCells, const char *>, 5> table{{
        {GridCells::DropDown, "DropDown"}, {GridCells::DateDropDown, "DateDropDown"},
        {GridCells::TextFieldCell, "TextFieldCell"}, {GridCells::BooleanCell, "BooleanCell"},
        {GridCells::MultiSelectCell, "MultiSelectCell"},
    }};
};

class GridCellKinds {
public:
    static constexpr std::array<GridCells, 5> allCells{GridCells::DropDown, GridCells::DateDropDown,
                                                        GridCells::TextFieldCell, GridCells::BooleanCell,
                                                        GridCells::MultiSelectCell};
    static QString reuseIdentifier(GridCells cell);
    // The cell that answers a column question: drop-down, date (Date, Time, DateTime text boxes),
    // text, multi-select or yes-or-no; none for the control types a row cannot answer.
    static std::optional<GridCells> cellFor(const ProcessguideQuestion &question);
};

} // namespace ck
