#pragma once

#include "platform/ui/Window.h"

namespace svk {

// The phone-sized top-level window that every screen of the app lives in. Its native window is made
// once, for the window's life, and drawn from its first frame the way its web pages are (see the
// constructor): the carousel, the signed-in stand-in and the screens pushed over them come and go
// inside it, and the alerts opened over it stay with it.
class MainWindow : public platform::Window {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace svk
