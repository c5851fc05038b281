/*
 * Maps a question to the kind of cell that answers it, and a kind to the identifier its cell is
 * registered under.
 */
#include "ClaimKit/processguide/grid/GridCells.h"

namespace ck {

QString GridCellKinds::reuseIdentifier(GridCells cell)
{
    switch (cell) {
    case GridCells::DropDown:
        return QStringLiteral("DropDownCell");
    case GridCells::DateDropDown:
        return QStringLiteral("DateDropDownCell");
    // These three already end in "Cell" and use their raw value; the drop-downs above have it
    // added, so "DateDropDown" becomes "DateDropDownCell".
    case GridCells::TextFieldCell:
    case GridCells::BooleanCell:
    case GridCells::MultiSelectCell:
        return rawValue(cell);
    }
    return QString();
}

std::optional<GridCells> GridCellKinds::cellFor(const ProcessguideQuestion &question)
{
    using Control = ProcessguideQuestionControlType;
    switch (question.controlType) {
    case Control::DropDown:
        return GridCells::DropDown;
    case Control::TextBox:
        if (question.dataType == DataType::Date || question.dataType == DataType::Time || question.dataType == DataType::DateTime)
            return GridCells::DateDropDown;
        return GridCells::TextFieldCell;
    case Control::MultiSelect:
        return GridCells::MultiSelectCell;
    case Control::CheckBox:
        return GridCells::BooleanCell;
    case Control::RadioButton:
    case Control::Grid:
    case Control::CalculatorGrid:
    case Control::MultiImage:
        return std::nullopt;
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new control type has no case.
    return std::nullopt;
}

} // namespace ck
