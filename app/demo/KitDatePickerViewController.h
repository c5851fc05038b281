#pragma once

#include <platform/ui/ViewController.h>

#include <functional>

namespace svk {

// The UI kit's modal demo: a date and time picker for the last year, closed with "Avbryt" or
// "Ferdig" (which reports the chosen time).
class KitDatePickerViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit KitDatePickerViewController(QObject *parent = nullptr);

    std::function<void(const QString &)> onChosen;

    void viewDidLoad() override;
};

} // namespace svk
