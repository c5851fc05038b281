#pragma once

#include <platform/defaults/UserDefaults.h>
#include <platform/ui/Window.h>

namespace svk {

// The window of the app's settings page (AppSettingsViewController), the desktop's stand-in for
// the device's settings page of the app. The app-settings address opens it, whoever asks: the
// claims framework's "Instillinger" and "Gå til innstillinger" through the host's open(). One at a
// time: opened again, it comes to the front; "Ferdig" and Escape close it. It opens centred on the
// window that owns it, stays over that window, and gives it the keyboard back as it closes. Main
// thread.
class AppSettingsWindow : public platform::Window {
    Q_OBJECT
public:
    explicit AppSettingsWindow(platform::UserDefaults &defaults, QWidget *parent = nullptr);

    // Lets the app-settings address open the page, with the choices kept in `defaults`, in a window
    // that `owner` (the app's main window) owns, or a window of its own without one. Call once the
    // application object exists.
    static void install(platform::UserDefaults &defaults, QWidget *owner = nullptr);
    // The page's window, made and shown, or brought to the front.
    static AppSettingsWindow *open(platform::UserDefaults &defaults, QWidget *owner = nullptr);
    // The window on screen, or none.
    static AppSettingsWindow *shown();

    static constexpr int kSettingsHeight = 320;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace svk
