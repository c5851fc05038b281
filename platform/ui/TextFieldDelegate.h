#pragma once

#include "platform/ui/WeakTarget.h"

#include <QString>

namespace platform {

class TextField;

// A range of UTF-16 code units in a text, as the platform's NSRange.
struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange &) const = default;
};

// What a text field asks and tells while it is edited; held weakly. Defaults as the platform's.
class TextFieldDelegate : public WeakTarget {
public:
    virtual ~TextFieldDelegate() = default;

    virtual void textFieldDidBeginEditing(TextField *textField) { (void)textField; }
    virtual void textFieldDidEndEditing(TextField *textField) { (void)textField; }
    // Before each change the customer makes (typing, deleting, pasting, cutting): the range of
    // the current text that is replaced and the text that replaces it. False refuses the change.
    virtual bool textFieldShouldChangeCharactersInRange(TextField *textField, TextRange range, const QString &replacement)
    {
        (void)textField, (void)range, (void)replacement;
        return true;
    }
    // The clear button was tapped; false keeps the text.
    virtual bool textFieldShouldClear(TextField *textField)
    {
        (void)textField;
        return true;
    }
    // Return was pressed.
    virtual bool textFieldShouldReturn(TextField *textField)
    {
        (void)textField;
        return true;
    }
    // The text changed while editing (the platform's editingChanged control event).
    virtual void textFieldEditingChanged(TextField *textField) { (void)textField; }
};

} // namespace platform
