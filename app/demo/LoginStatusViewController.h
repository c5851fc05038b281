#pragma once

#include <platform/notifications/NotificationCenter.h>
#include <platform/ui/ViewController.h>

#include <QPointer>

#include <vector>

namespace platform {
class Label;
}


namespace svk {

// The demo's first screen under the BankID login: whether a customer is signed in (a session token
// is stored), updated as the session's notifications come, and a button that opens the login.
class LoginStatusViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LoginStatusViewController(QObject *parent = nullptr);
    ~LoginStatusViewController() override;

    // Pushes the BankID login screen (BankID with the code device).
    void openLogin(bool animated);

    static constexpr char SIGNED_IN[] = "Du er logget inn";
    static constexpr char SIGNED_OUT[] = "Du er ikke logget inn";

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void updateStatus();

    QPointer<platform::Label> m_status;
    std::vector<platform::NotificationCenter::Token> m_observers;
};

} // namespace svk
