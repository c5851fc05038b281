#pragma once

namespace ck {

class SVKFFTextField;

// Makes a kit text field that only shows a choice (the drop-down and date cells): no keyboard
// ever opens for it, its text and error line keep their colours, and it offers no clear button.
// A tap on it reaches the cell that holds it.
void makeReadOnlyField(SVKFFTextField *field);

} // namespace ck
