#pragma once

namespace ck {

class AddGridAnswerCellType;

// The host of grid answer cells (the row form, the grid screen's header): told of editing and of a
// cell's height changing. The cell is the one that reports; hosts find its row themselves.
class AddGridAnswerCellTypeDelegate {
public:
    virtual ~AddGridAnswerCellTypeDelegate() = default;
    // A picker below the cell's field is about to open or close; the host opens a table update.
    virtual void startEditingTableViewHeight() = 0;
    // The height change is done; the host closes the update.
    virtual void endEditingTableViewHeight() = 0;
    // The host brings the cell into view.
    virtual void scrollTo(AddGridAnswerCellType &cell) = 0;
    virtual void didBeginEditing(AddGridAnswerCellType &cell) = 0;
    virtual void didEndEditing(AddGridAnswerCellType &cell) = 0;
    // The return key; the host moves the focus itself and answers false.
    virtual bool shouldReturn(AddGridAnswerCellType &cell) = 0;
    // A field that opens a picker instead of a keyboard was tapped.
    virtual void didTapDropDownFieldInCell(AddGridAnswerCellType &cell) = 0;
};

} // namespace ck
