/*
 * Shows one button for each visible action and turns a tap into an answer for the delegate.
 * configure() rebuilds everything: it drops the old buttons, adds new ones through addButton(),
 * lays them out and then draws the borders. Two members must stay in step: the button list keeps
 * the display order, and the hash from button to action decides what a tap reports, how high the
 * control is and which buttons the event filter still serves. A button that has left the hash is
 * retired, even while its object still waits for deletion.
 */
#include "ClaimKit/ui/input/ButtonInputControllerView.h"

#include "ClaimKit/core/Logger.h"
#include "ClaimKit/ui/kit/DashedBorder.h"
#include "ClaimKit/ui/kit/KitButtonStyle.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/Button.h"

#include <QEvent>
#include <QVBoxLayout>

namespace ck {

namespace {

QColor highlightedTitleColor()
{
    QColor color = SVKFFColor::darkBlue();
    color.setAlphaF(float(kit::ButtonInput::highlightedTitleAlpha));
    return color;
}

} // namespace

ButtonInputControllerView::ButtonInputControllerView(QWidget *parent) : ChatInputControllerView(parent)
{
    m_actionButtonsContainer = new QWidget(this);
    m_actionButtonsContainer->setObjectName(QStringLiteral("actionButtonsContainer"));
    m_stack = new QVBoxLayout(m_actionButtonsContainer);
    m_stack->setContentsMargins(int(kit::ButtonInput::sideMargin), int(kit::ButtonInput::topMargin),
                                int(kit::ButtonInput::sideMargin), 0);
    m_stack->setSpacing(int(kit::ButtonInput::buttonSpacing));
    // This stretch stays the last item of the stack. It takes up spare height, so the buttons keep
    // together at the top.
    m_stack->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_actionButtonsContainer);
}

std::vector<platform::Button *> ButtonInputControllerView::buttons() const
{
    std::vector<platform::Button *> shown;
    // The pointers are guarded, so a button destroyed elsewhere reads as null and is left out.
    for (const QPointer<platform::Button> &button : m_buttons) {
        if (button)
            shown.push_back(button);
    }
    return shown;
}

void ButtonInputControllerView::configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &)
{
    // The hash is emptied before the old buttons go, so a late resize or click of a retired button
    // finds no action and has no effect on the new set.
    m_actions.clear();
    removeButtons();
    // An answer a visibility rule has hidden is neither shown nor answerable.
    for (const ChatEventActionPtr &action : actions) {
        if (action->visible)
            addButton(action);
    }
    // Lays the buttons out now rather than at the next event loop pass, because addBorders() draws
    // to the size each button has at that moment.
    m_stack->activate();
    updateGeometry();
    addBorders();
}

void ButtonInputControllerView::addButton(const ChatEventActionPtr &action)
{
    auto *button = new platform::Button(m_actionButtonsContainer);
    applyKitButtonStyle(*button);
    button->setObjectName(QStringLiteral("actionButton-") + action->id);
    setBackgroundColor(button, SVKFFColor::white());
    button->setText(action->title);
    button->setFont(SVKFFFont::Regular.font(kit::ButtonInput::titleSize));
    button->setAdjustsFontSizeToFitWidth(true);
    button->setTitleColor(SVKFFColor::darkBlue(), platform::Button::ControlState::Normal);
    button->setTitleColor(highlightedTitleColor(), platform::Button::ControlState::Highlighted);
    button->setFixedHeight(int(kit::ButtonInput::buttonHeight));
    button->setToolTip(action->title);
    connect(button, &QAbstractButton::clicked, this, [this, button] { buttonTapped(button); });
    button->installEventFilter(this);
    // Inserts just before the trailing stretch, which keeps action order. The first button finds a
    // count of 1 and goes to index 0, the second finds 2 and goes to index 1.
    m_stack->insertWidget(m_stack->count() - 1, button);
    m_buttons.emplace_back(button);
    m_actions.insert(button, action);
}

void ButtonInputControllerView::addBorders()
{
    // The border follows each button's size; drawing it again replaces the one before.
    for (const QPointer<platform::Button> &button : m_buttons) {
        if (button)
            addDashedBorderWithColor(button, SVKFFColor::lightBlue());
    }
}

void ButtonInputControllerView::resizeEvent(QResizeEvent *event)
{
    ChatInputControllerView::resizeEvent(event);
    // The same order as in configure(): the buttons take their new widths first, then the borders
    // are drawn to them.
    m_stack->activate();
    addBorders();
}

bool ButtonInputControllerView::eventFilter(QObject *watched, QEvent *event)
{
    // Catches a button resized by the layout without a resize of this view. The hash lookup skips
    // retired buttons, and the event is passed on to the base in either case, so the button still
    // handles its own resize.
    if (event->type() == QEvent::Resize) {
        auto *button = qobject_cast<platform::Button *>(watched);
        if (button && m_actions.contains(button))
            addDashedBorderWithColor(button, SVKFFColor::lightBlue());
    }
    return ChatInputControllerView::eventFilter(watched, event);
}

QSize ButtonInputControllerView::intrinsicContentSize() const
{
    // Counts the hash, which holds visible actions only, so hidden ones take no height. With the
    // header's figures, one button gives 58 + 60 = 118, two give 116 + 60 - 8 = 168 and three give
    // 174 + 60 - 8 = 226.
    const int rows = int(m_actions.size());
    int height = int(kit::ButtonInput::rowHeight) * rows + int(kit::ButtonInput::baseHeight);
    if (rows >= 2)
        height -= int(kit::ButtonInput::severalRowsReduction);
    return QSize(width(), height);
}

void ButtonInputControllerView::removeActionButtons()
{
    m_actions.clear();
    removeButtons();
    m_stack->activate();
}

void ButtonInputControllerView::removeButtons()
{
    for (const QPointer<platform::Button> &button : m_buttons) {
        if (button) {
            // Leaves the layout and the screen at once, although the object lives on until the
            // event loop deletes it. Otherwise old and new buttons would share the stack for a
            // moment.
            m_stack->removeWidget(button);
            button->hide();
            // Later: the button may be inside its own click.
            button->deleteLater();
        }
    }
    m_buttons.clear();
}

void ButtonInputControllerView::buttonTapped(platform::Button *button)
{
    // The shared pointer is copied, so the action outlives a receiver that rebuilds or removes the
    // buttons while it handles the answer. A button without an entry yields null, which fails the
    // cast and ends in the log line.
    const ChatEventActionPtr action = m_actions.value(button);
    const auto buttonAction = std::dynamic_pointer_cast<ButtonInputActionType>(action);
    if (!buttonAction) {
        CK_LOG_DEBUG_IN("buttonTapped", QStringLiteral("No action for button with title ") + button->text());
        return;
    }
    reportSelection(action, buttonAction->value());
}

} // namespace ck
