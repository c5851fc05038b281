#include "app/window/AppSettingsWindow.h"

#include "app/window/AppSettingsViewController.h"

#include <platform/ui/BarButtonItem.h>
#include <platform/ui/CentredOnParentWindow.h>
#include <platform/ui/KeyboardBackOnClose.h>
#include <platform/ui/NavigationController.h>
#include <platform/ui/NavigationItem.h>
#include <platform/ui/UrlOpener.h>

#include <QKeyEvent>
#include <QPointer>

namespace svk {

namespace {
QPointer<AppSettingsWindow> &current()
{
    static QPointer<AppSettingsWindow> window;
    return window;
}
} // namespace

AppSettingsWindow::AppSettingsWindow(platform::UserDefaults &defaults, QWidget *parent)
    : platform::Window(parent)
{
    // A window of its own, also while the main window owns it, that the desktop keeps over the
    // window that owns it (a dialog is marked as that window's), as the phone's settings page covers
    // the app.
    setWindowFlag(Qt::Dialog);
    platform::CentredOnParentWindow::keep(this);
    platform::KeyboardBackOnClose::keep(this);
    setWindowTitle(QStringLiteral("Innstillinger"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kSettingsHeight);
    auto page = std::make_unique<AppSettingsViewController>(defaults);
    page->navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Done, [this] { close(); }, page.get()));
    setRootViewController(std::make_unique<platform::NavigationController>(std::move(page)));
}

void AppSettingsWindow::install(platform::UserDefaults &defaults, QWidget *owner)
{
    platform::UrlOpener::setAppSettingsOpener([&defaults, owner = QPointer<QWidget>(owner)] { open(defaults, owner); });
}

AppSettingsWindow *AppSettingsWindow::open(platform::UserDefaults &defaults, QWidget *owner)
{
    if (!current())
        current() = new AppSettingsWindow(defaults, owner);
    current()->show();
    current()->raise();
    current()->activateWindow();
    return current();
}

void AppSettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the page as "Ferdig" does, wherever on the page the keys are.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    platform::Window::keyPressEvent(event);
}

AppSettingsWindow *AppSettingsWindow::shown()
{
    return current() && current()->isVisible() ? current().data() : nullptr;
}

} // namespace svk
