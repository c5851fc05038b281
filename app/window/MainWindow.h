#pragma once

#include "platform/ui/Window.h"

namespace svk {

// The phone-sized top-level window that every screen of the app lives in.
class MainWindow : public platform::Window {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace svk
