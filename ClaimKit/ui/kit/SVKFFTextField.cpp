/*
 * Wraps a platform line edit and its caption in one input and stands between that inner field and
 * the kit's delegate. Focus changes come in through eventFilter(), pass through send() and
 * transition(), and end in perform(), which redraws the border. Proposed edits come in through
 * ChangeQuestion, which works out the resulting text from m_committedText and hands it to
 * shouldChange() for the validator and the delegate to judge. The constructor loads the nib, so
 * registerNib() has to run before the first field is made.
 */
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include "ClaimKit/core/Validation.h"
#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/NibLoadableView.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/ViewLayer.h"
#include "platform/ui/NibRegistry.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

namespace ck {

namespace {

// The nib: the caption above the field.
QWidget *makeTextFieldNib()
{
    auto *content = new QWidget;
    auto *caption = makeKitLabel(content, SVKFFFont::Regular.font(kit::TextField::captionSize), SVKFFColor::darkText(),
                                 QStringLiteral("inputLabel"));
    // An empty caption keeps its line, so that the field stays where it is when a caption shows.
    caption->setMinimumHeight(QFontMetrics(caption->font()).height());

    auto *field = new platform::TextField(content);
    // setupView() finds the caption and the field by their object names; a name changed on one
    // side only leaves the pointer there null.
    field->setObjectName(QStringLiteral("inputTextField"));
    field->setFont(SVKFFFont::Regular.font(kit::TextField::textSize));
    field->setMinimumHeight(int(kit::TextField::fieldHeight));

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(kit::TextField::captionSpacing));
    layout->addWidget(caption);
    layout->addWidget(field);
    return content;
}

// A line edit starts its text inside its frame and a fixed margin of its own; the margin that puts
// the text `leftPaddingFrame` in from the field's edge is what is left after those.
int leftTextMargin(QLineEdit *field)
{
    // The style has to be settled before its metrics are read, and a widget that was never shown
    // may still be unpolished.
    field->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(field);
    // The field has no final geometry during setup, so a nominal rectangle serves; only the left
    // edge of the result is read.
    option.rect = QRect(0, 0, 200, int(kit::TextField::fieldHeight));
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const int contentsLeft = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).left();
    // QLineEdit's own gap between its contents' edge and the text.
    constexpr int lineEditTextGap = 2;
    // With a padding of 10 and contents starting at 3, the margin is 10 - 3 - 2 = 5. Contents
    // starting at 9 would give -1, which is raised to 0.
    return std::max(0, int(kit::TextField::leftPaddingFrame.width()) - contentsLeft - lineEditTextGap);
}

} // namespace

void SVKFFTextField::registerNib()
{
    platform::NibRegistry::registerNib(QStringLiteral("SVKFFTextField"), makeTextFieldNib);
}

std::pair<SVKFFTextField::State, SVKFFTextField::StateCommand> SVKFFTextField::transition(StateEvent event)
{
    // Without a default case the compiler can point out an event that was added but not handled;
    // the return after the switch covers values outside the enum.
    switch (event) {
    case StateEvent::PerformInitialSetup: return {State::Inactive, StateCommand::SetupView};
    case StateEvent::BecameFirstResponder: return {State::Active, StateCommand::ConfigureActiveState};
    case StateEvent::ResignedFirstResponder: return {State::Inactive, StateCommand::ConfigureInactiveState};
    }
    return {State::Inactive, StateCommand::ConfigureInactiveState};
}

SVKFFTextField::SVKFFTextField(QWidget *parent) : QWidget(parent)
{
    // Send this event once only: a second setup would load another view and connect the signals
    // again.
    send(StateEvent::PerformInitialSetup);
}

platform::Label *SVKFFTextField::inputLabel() const
{
    return m_inputLabel;
}

platform::TextField *SVKFFTextField::inputTextField() const
{
    return m_inputTextField;
}

void SVKFFTextField::send(StateEvent event)
{
    const auto [next, command] = transition(event);
    // Stored before the command runs, because configureBorder() reads m_currentState; the other
    // way round it would draw the border of the state just left.
    m_currentState = next;
    perform(command);
}

void SVKFFTextField::perform(StateCommand command)
{
    switch (command) {
    case StateCommand::SetupView: setupView(); break;
    case StateCommand::ConfigureActiveState:
    case StateCommand::ConfigureInactiveState: configureBorder(); break;
    }
}

void SVKFFTextField::setupView()
{
    m_view = NibLoadableView::loadViewFromNib(this);
    // The content follows the field's size; the field's natural size is its content's.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_inputLabel = m_view->findChild<platform::Label *>(QStringLiteral("inputLabel"));
    m_inputTextField = m_view->findChild<platform::TextField *>(QStringLiteral("inputTextField"));
    refreshTexts();
    // Without an inner field the caption still works, and the methods that need the field check
    // the pointer themselves.
    if (!m_inputTextField)
        return;

    // textChanged tells only of later changes, so the starting text is taken over by hand.
    m_committedText = m_inputTextField->text();
    connect(m_inputTextField, &QLineEdit::textChanged, this, [this](const QString &text) { m_committedText = text; });
    m_inputTextField->setDelegate(&m_changeQuestion);
    // Every change is asked about, whoever makes it, but for the field's own setText().
    m_inputTextField->setAsksAboutEditsInCode(true);
    m_inputTextField->installEventFilter(this);
    // As on the phone, a field starts editing when tapped or asked to, never because its window
    // came to the front.
    m_inputTextField->setFocusPolicy(Qt::ClickFocus);
    // The platform's empty left view: the text starts 10 points in from the edge.
    m_inputTextField->setTextMargins(leftTextMargin(m_inputTextField), 0, 0, 0);
    // textEdited, unlike textChanged, stays silent for text set in code, so setText() does not
    // reach the delegate here. The delegate is looked up when the signal fires, so one set after
    // construction is heard too.
    connect(m_inputTextField, &QLineEdit::textEdited, this, [this] {
        if (m_delegate)
            m_delegate->textFieldEditingChanged(*m_inputTextField);
    });
    // The delegate's answer is not used: whether return ends the editing or moves on to another
    // field is up to the delegate.
    connect(m_inputTextField, &QLineEdit::returnPressed, this, [this] {
        if (m_delegate)
            m_delegate->textFieldShouldReturn(*this);
    });
}

void SVKFFTextField::configureBorder()
{
    if (!m_inputTextField)
        return;
    ViewLayer *layer = ViewLayer::of(m_inputTextField);
    // Only the width tells the two states apart; the colour is the same in both.
    layer->setBorderWidth(m_currentState == State::Active ? kit::TextField::activeBorderWidth : 0);
    layer->setBorderColor(SVKFFColor::darkText());
}

void SVKFFTextField::refreshTexts()
{
    if (m_inputLabel)
        m_inputLabel->setText(m_inputLabelText);
    if (m_inputTextField)
        m_inputTextField->setPlaceholderText(m_placeholder);
}

void SVKFFTextField::setInputLabelText(const QString &text)
{
    m_inputLabelText = text;
    refreshTexts();
}

void SVKFFTextField::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    refreshTexts();
}

void SVKFFTextField::setTextFieldInputAttributes(AutocapitalizationType autocapitalizationType,
                                                 AutocorrectionType autocorrectionType, SpellCheckingType spellCheckingType)
{
    if (!m_inputTextField)
        return;
    // Starts from the hints already set, so that the flag from setTextFieldKeyboardAttributes()
    // survives. Words and Sentences clear both capitalization flags below.
    Qt::InputMethodHints hints = m_inputTextField->inputMethodHints();
    hints.setFlag(Qt::ImhNoAutoUppercase, autocapitalizationType == AutocapitalizationType::None);
    hints.setFlag(Qt::ImhUppercaseOnly, autocapitalizationType == AutocapitalizationType::AllCharacters);
    // Either trait set to No is enough to turn prediction off.
    hints.setFlag(Qt::ImhNoPredictiveText,
                  autocorrectionType == AutocorrectionType::No || spellCheckingType == SpellCheckingType::No);
    m_inputTextField->setInputMethodHints(hints);
}

void SVKFFTextField::setTextFieldKeyboardAttributes(KeyboardType keyboardType, KeyboardAppearance, ReturnKeyType returnKeyType)
{
    if (!m_inputTextField)
        return;
    m_keyboardType = keyboardType;
    m_returnKeyType = returnKeyType;
    Qt::InputMethodHints hints = m_inputTextField->inputMethodHints();
    // NumbersAndPunctuation is the one type that becomes a hint; any other clears the flag and can
    // still be read through keyboardType().
    hints.setFlag(Qt::ImhPreferNumbers, keyboardType == KeyboardType::NumbersAndPunctuation);
    m_inputTextField->setInputMethodHints(hints);
}

bool SVKFFTextField::hasText() const
{
    return m_inputTextField && !m_inputTextField->text().isEmpty();
}

QString SVKFFTextField::labelText() const
{
    return m_inputLabel ? m_inputLabel->text() : QString();
}

void SVKFFTextField::setLabelText(const QString &text)
{
    // Leaves m_inputLabelText alone, so the next setInputLabelText() or setPlaceholder() replaces
    // this caption with the stored one.
    if (m_inputLabel)
        m_inputLabel->setText(text);
}

QString SVKFFTextField::text() const
{
    return m_inputTextField ? m_inputTextField->text() : QString();
}

void SVKFFTextField::setText(const QString &text)
{
    if (!m_inputTextField)
        return;
    // Asking is off only for this one call. textChanged still fires, so m_committedText follows
    // and the next edit is worked out from the new text.
    m_inputTextField->setAsksAboutEditsInCode(false);
    m_inputTextField->setText(text);
    m_inputTextField->setAsksAboutEditsInCode(true);
}

bool SVKFFTextField::becomeFirstResponder()
{
    // A field inside a window or parent that is not shown yet counts as invisible and is refused.
    if (!m_inputTextField || !m_inputTextField->isEnabled() || !m_inputTextField->isVisible())
        return false;
    m_inputTextField->setFocus(Qt::OtherFocusReason);
    return true;
}

bool SVKFFTextField::resignFirstResponder()
{
    if (!m_inputTextField)
        return false;
    // Clearing the focus sends a FocusOut through eventFilter(), which changes the state and tells
    // the delegate. A field without focus reports nothing and still answers true.
    if (m_inputTextField->hasFocus())
        m_inputTextField->clearFocus();
    return true;
}

bool SVKFFTextField::isFirstResponder() const
{
    return m_inputTextField && m_inputTextField->hasFocus();
}

bool SVKFFTextField::eventFilter(QObject *watched, QEvent *event)
{
    // The state check keeps one editing session to one report: after a window switch the state is
    // still Active, so the returning FocusIn does not begin editing again.
    if (watched == m_inputTextField && event->type() == QEvent::FocusIn && m_currentState == State::Inactive) {
        send(StateEvent::BecameFirstResponder);
        if (m_delegate)
            m_delegate->textFieldDidBeginEditing(*this);
    } else if (watched == m_inputTextField && event->type() == QEvent::FocusOut && m_currentState == State::Active) {
        // Switching windows moves the keyboard focus but not the editing: the phone keeps editing
        // while the app is in the background.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The state changes before the delegate is told, so currentState() already reads
            // Inactive inside the callback.
            send(StateEvent::ResignedFirstResponder);
            if (m_delegate)
                m_delegate->textFieldDidEndEditing(*this);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SVKFFTextField::ChangeQuestion::textFieldShouldChangeCharactersInRange(platform::TextField *,
                                                                         platform::TextRange range,
                                                                         const QString &replacement)
{
    // With "12" committed, replacing the range at 1 of length 1 by "34" gives "134". An insertion
    // has length 0, a deletion an empty replacement.
    QString resulting = m_field.m_committedText;
    resulting.replace(range.location, range.length, replacement);
    return m_field.shouldChange(TextRange{range.location, range.length}, replacement, resulting);
}

bool SVKFFTextField::shouldChange(TextRange range, const QString &replacement, const QString &resultingText)
{
    if (inputValidator) {
        // The text is checked as it will read after the change, wherever the cursor stands and
        // whatever was selected.
        const QString &candidate = resultingText;
        const bool valid = inputValidator->validate(candidate);
        // Suppose the validator accepts exactly four digits. Typing "4" after "123" is let through
        // and sets the flag; a further "5" is refused because the flag is set. Deleting has an
        // empty replacement, so it passes, and "123" clears the flag again.
        if (limmitsTextInTextFieldToValidValidation) {
            if (m_validationPassed && !replacement.isEmpty())
                return false;
            m_validationPassed = valid;
        }
        // The report comes before the delegate is asked below, so the candidate is not in the
        // field yet and may still be turned down. An invalid text is reported, not refused.
        if (m_delegate)
            m_delegate->textFieldValidationChanged(*this, valid, candidate, *inputValidator);
    }
    return m_delegate ? m_delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement) : true;
}


} // namespace ck
