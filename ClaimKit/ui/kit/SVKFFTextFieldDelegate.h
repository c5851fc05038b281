#pragma once

#include <QString>

#include <QtGlobal>

class QLineEdit;

namespace ck {

class StringValidateable;
class SVKFFTextField;

// A span of a text in UTF-16 code units, as the platform reports edits.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRange &, const TextRange &) = default;
};

// What an SVKFFTextField reports. The defaults let a conformer answer only what it cares about:
// the validity report and the return key have none.
class SVKFFTextFieldDelegate {
public:
    virtual ~SVKFFTextFieldDelegate() = default;

    virtual void textFieldDidBeginEditing(SVKFFTextField &) {}
    virtual void textFieldDidEndEditing(SVKFFTextField &) {}
    // Whether the characters in `range` may be replaced by `replacement`.
    virtual bool textFieldShouldChangeCharactersInRange(SVKFFTextField &, TextRange, const QString &) { return true; }
    virtual bool textFieldShouldClear(SVKFFTextField &) { return false; }
    // The text the field is about to hold, checked with its validator.
    virtual void textFieldValidationChanged(SVKFFTextField &field, bool valid, const QString &input,
                                            const StringValidateable &validator) = 0;
    // The inner field's text changed while editing.
    virtual void textFieldEditingChanged(QLineEdit &) {}
    virtual bool textFieldShouldReturn(SVKFFTextField &field) = 0;
};

} // namespace ck
