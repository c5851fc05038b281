#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Keyboard;
class ViewController;

// The phone-sized main window (390x844 logical pixels, the phone's points) that hosts the root
// view controller; presented controllers cover it, one above the other. The root appears when
// the window is shown and disappears when it is hidden. It owns a simulated Keyboard.
// Only the top screen takes keys: the screens under a presented one are withheld from the keyboard
// (`KeyboardWithheld`) from the moment it is presented until its dismissal begins, and Tab goes round
// the top screen alone. A screen covered with the keys hands them to the window itself, and has them
// back, at the control that had them, when it is the top screen again (unless the customer has
// taken a control meanwhile). A click on what takes no keys (a button, the screen's background)
// takes them from the control that had them to the window itself; a screen presented while the
// window holds them so gives them back to that control as it goes, as a phone keeps its keyboard
// on the field when a button is tapped.
class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 390;
    static constexpr int kHeight = 844;

    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    // Replaces the root (the old one disappears and is deleted). The root's view loads when the
    // window shows.
    void setRootViewController(std::unique_ptr<ViewController> controller);
    ViewController *rootViewController() const { return m_root.get(); }
    // The top-most controller on screen: the root, or the last one presented above it.
    ViewController *topViewController() const;

    Keyboard *keyboard() const { return m_keyboard; }

    // The window that shows `widget`, if any.
    static Window *forWidget(const QWidget *widget);

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ViewController;
    // Presentation layers: the presented controllers' views, in order, above the root's view.
    void addPresentedView(QWidget *view);
    // Withholds the keys from every screen but the top one that is not being dismissed; called
    // as a presentation or a dismissal begins and as it ends.
    void keysToTheTopScreen();
    void installRootView();
    void layoutViews();
    void keysMoved(QWidget *from, QWidget *to);

    std::unique_ptr<ViewController> m_root;
    Keyboard *m_keyboard = nullptr;
    bool m_visible = false;
    // Each covered screen's view, with the control that had the keys as it was covered.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_keysUnderCover;
    // The control a click took the keys from, while the window itself holds them since.
    QPointer<QWidget> m_keysBeforeTheClick;
    bool m_clickTakesTheKeys = false;
    QMetaObject::Connection m_keysMoved;
};

} // namespace platform
