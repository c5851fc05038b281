#pragma once

#include <QWidget>

namespace svk {

// The phone-sized top-level window that every screen of the app lives in.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 390;
    static constexpr int kHeight = 844;

    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace svk
