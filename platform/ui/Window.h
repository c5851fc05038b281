#pragma once

#include <QWidget>

#include <memory>

namespace platform {

class Keyboard;
class ViewController;

// The phone-sized main window (390x844 logical pixels, the phone's points) that hosts the root
// view controller; presented controllers cover it, one above the other. The root appears when
// the window is shown and disappears when it is hidden. It owns a simulated Keyboard.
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
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ViewController;
    // Presentation layers: the presented controllers' views, in order, above the root's view.
    void addPresentedView(QWidget *view);
    void installRootView();
    void layoutViews();

    std::unique_ptr<ViewController> m_root;
    Keyboard *m_keyboard = nullptr;
    bool m_visible = false;
};

} // namespace platform
