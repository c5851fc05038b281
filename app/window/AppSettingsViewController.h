#pragma once

#include <platform/defaults/UserDefaults.h>
#include <platform/location/LocationManager.h>
#include <platform/ui/ViewController.h>

#include <QPointer>

class QButtonGroup;

namespace svk {

// The app's page among the device's settings, as the desktop's stand-in: the location permission,
// and nothing else. It shows the permission in force and changes it at once when the customer picks
// the other choice ("Aldri" or "Når appen er i bruk"), keeping the choice in `defaults` as the
// launch's answer is kept. Main thread.
class AppSettingsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AppSettingsViewController(platform::UserDefaults &defaults, QObject *parent = nullptr);

    static constexpr char NEVER[] = "Aldri";
    static constexpr char WHILE_USING[] = "Når appen er i bruk";

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    enum Choice { Never, WhileUsing };
    void showPermission();

    platform::UserDefaults &m_defaults;
    // Tells the page when the permission changes elsewhere (the launch's question).
    platform::LocationManager *m_permission;
    QPointer<QButtonGroup> m_choices;
};

} // namespace svk
