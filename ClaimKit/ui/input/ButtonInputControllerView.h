#pragma once

#include "ClaimKit/ui/input/ChatInputControllerView.h"

#include <QHash>
#include <QPointer>

#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace platform {
class Button;
}

namespace ck {

// The input control of events answered with a button: one button per visible action, stacked in
// action order, each with a dashed border; an action a visibility rule has hidden gets none. A tap reports the button's action and the action's value; the
// buttons stay, so each later tap reports again. Loaded from the nib "ButtonInputControllerView".
// Main thread only.
class ButtonInputControllerView : public ChatInputControllerView {
    Q_OBJECT

public:
    explicit ButtonInputControllerView(QWidget *parent = nullptr);

    QWidget *actionButtonsContainer() const { return m_actionButtonsContainer; }
    // The buttons in action order.
    std::vector<platform::Button *> buttons() const;

    void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event) override;
    // The bounds' width; 58 a button plus 60, 8 less from two buttons on.
    QSize intrinsicContentSize() const override;
    void removeActionButtons();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A button's border follows the button's own size.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addButton(const ChatEventActionPtr &action);
    void addBorders();
    void removeButtons();
    void buttonTapped(platform::Button *button);

    QWidget *m_actionButtonsContainer = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QHash<const platform::Button *, ChatEventActionPtr> m_actions;
    std::vector<QPointer<platform::Button>> m_buttons;
};

} // namespace ck
