#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include <QWidget>

namespace platform {

class NavigationController;
class NavigationItem;
class Window;

// A screen: a QObject that owns a root widget (its view) and gets the platform's lifecycle in
// the platform's order: viewDidLoad() once, on the first access to view(); then for every
// appearance viewWillAppear/viewDidAppear and for every disappearance viewWillDisappear/
// viewDidDisappear, driven by the window, the navigation controller and modal presentation.
// Main thread only.
//
// Ownership: whoever holds the std::unique_ptr owns the controller; a navigation controller owns
// its stack, a presenting controller owns what it presents, the window owns its root. A popped
// or dismissed controller is deleted once its transition has ended: hold a QPointer to it.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // Loads the view on first access (loadView(), then viewDidLoad()).
    QWidget *view();
    QWidget *viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    NavigationItem *navigationItem();

    // The navigation controller whose stack holds this controller (none outside a stack).
    NavigationController *navigationController() const;
    // The container this controller is a child of (a navigation controller), if any.
    ViewController *parentViewController() const { return m_parentViewController; }
    // The controller that presents this one's outermost container, and the one that container
    // presents (none when nothing is presented).
    ViewController *presentingViewController() const;
    ViewController *presentedViewController() const;
    // The window that shows this controller's view, if any.
    Window *window() const;

    // How a presented controller covers its presenter. FullScreen: the presenter disappears while
    // covered (its view is taken out of the window once the presented one is on screen).
    // OverFullScreen: the presenter stays on screen, appeared, behind the presented view, which
    // shows it wherever it draws no background of its own (its outermost view draws none).
    enum class ModalPresentationStyle { FullScreen, OverFullScreen };
    // Read from the controller handed to present(): set it on the outermost container.
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }

    // Presents `controller` over the whole window (slides up when animated) and runs
    // `completion` when it is on screen. This controller's outermost container becomes the
    // presenting controller and owns the presented one; it disappears while covered unless the
    // presented controller's style is OverFullScreen. Either way the screens under it take no key
    // until its dismissal begins (the window keeps the keys to the top screen). A controller that
    // already presents one, or whose view is in no window, presents nothing (logged).
    void present(std::unique_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses the controller this one presents; on a presented controller that presents
    // nothing, dismisses itself. Everything presented above goes too. `completion` runs when
    // the dismissal has ended (at once when there is nothing to dismiss).
    void dismiss(bool animated, std::function<void()> completion = {});
    // Whether this controller's dismissal has begun (it no longer takes keys).
    bool isBeingDismissed() const { return m_beingDismissed; }

    // Lifecycle overrides; call the base first as the platform asks.
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }

    // Drives the appearance callbacks; containers call these for their visible child, so that
    // every controller sees will/did pairs in order and never twice in a row.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }

signals:
    void titleChanged(const QString &title);

protected:
    // Makes the view; the default is a plain widget. An override calls setView().
    virtual void loadView();
    void setView(QWidget *view);
    // Containers forward appearance transitions to their visible children.
    virtual void forwardAppearanceTransition(bool isAppearing, bool animated) { (void)isAppearing, (void)animated; }
    virtual void forwardEndAppearanceTransition() {}

private:
    friend class NavigationController;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController *outermostContainer();
    const ViewController *outermostContainer() const;
    void dismissPresented(bool animated, std::function<void()> completion);

    QPointer<QWidget> m_view;
    QString m_title;
    NavigationItem *m_navigationItem = nullptr;
    QPointer<ViewController> m_parentViewController;
    QPointer<ViewController> m_presentingViewController;
    QPointer<ViewController> m_presentedViewController;
    Appearance m_appearance = Appearance::Disappeared;
    ModalPresentationStyle m_modalPresentationStyle = ModalPresentationStyle::FullScreen;
    bool m_appearanceAnimated = false;
    bool m_loading = false;
    bool m_beingDismissed = false;
};

} // namespace platform
