#pragma once

namespace ck {

// Receives the row the customer picks in a drop-down cell's picker (counted from 0).
class GridAnswerPickerDataSourceDelegate {
public:
    virtual ~GridAnswerPickerDataSourceDelegate() = default;
    virtual void didSelect(int row) = 0;
};

} // namespace ck
