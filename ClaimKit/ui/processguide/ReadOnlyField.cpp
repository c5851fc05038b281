/*
 * Disables a kit text field, then sets the parts of its look that should not follow from being
 * disabled: text colour, clear button and error line.
 */
#include "ClaimKit/ui/processguide/ReadOnlyField.h"

#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include <QAction>
#include <QLineEdit>

namespace ck {

void makeReadOnlyField(SVKFFTextField *field)
{
    field->setEnabled(false);
    if (QLineEdit *inner = field->inputTextField()) {
        QPalette palette = inner->palette();
        // Only the Disabled colour group is changed, the one Qt uses for a widget that is not
        // enabled.
        palette.setColor(QPalette::Disabled, QPalette::Text, SVKFFColor::darkText());
        inner->setPalette(palette);
        if (auto *clear = inner->findChild<QAction *>(QStringLiteral("clearButton"))) {
            // Cut before hiding, so that a later text change cannot show the button again through
            // this connection.
            QObject::disconnect(inner, &QLineEdit::textChanged, clear, nullptr);
            clear->setVisible(false);
        }
    }
    // The field stays disabled: its caption keeps the colour of an error.
    if (platform::Label *errorLine = field->inputLabel())
        errorLine->setTextColor(SVKFFColor::alertRed());
}

} // namespace ck
