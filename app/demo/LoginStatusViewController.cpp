/*
 * Shows whether the user manager counts as logged in, with a button that pushes the BankID login.
 * Session notifications and each appearance of the screen lead to the same refresh, which reads
 * the state afresh instead of trusting what the notification carried. Observers are added in the
 * constructor and removed in the destructor, so they also run while the screen is covered by the
 * login.
 */
#include "app/demo/LoginStatusViewController.h"

#include "app/login/BankIdViewController.h"
#include "app/session/LoginMethod.h"
#include "app/session/UserManager.h"
#include "app/shell/NotificationNames.h"

#include <platform/dispatch/Dispatch.h>
#include <platform/ui/Label.h>
#include <platform/ui/NavigationController.h>

#include <QPushButton>
#include <QVBoxLayout>

namespace svk {

LoginStatusViewController::LoginStatusViewController(QObject *parent)
    : platform::ViewController(parent)
{
    setTitle(QStringLiteral("Innlogging"));
    // The session posts on its reply threads; the label is updated on the main thread.
    QPointer<LoginStatusViewController> self(this);
    auto &center = platform::NotificationCenter::defaultCenter();
    // Observing starts before loadView has made the label, so a refresh can come while m_status is
    // still null.
    for (const char *name : {Notification::TOKEN_CREATED, Notification::LOGOUT_EVENT, Notification::COULD_NOT_RETRIEVE_TOKEN}) {
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr, [self](const platform::Notification &) {
            platform::MainQueue::async(self, [self] { self->updateStatus(); });
        }));
    }
}

LoginStatusViewController::~LoginStatusViewController()
{
    // The center keeps its blocks apart from this object, so each token gathered in the
    // constructor has to be handed back here.
    for (const auto &token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void LoginStatusViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    m_status = new platform::Label(view);
    m_status->setObjectName(QStringLiteral("loginStatusLabel"));
    m_status->setTextAlignment(Qt::AlignCenter);
    auto *login = new QPushButton(QStringLiteral("Logg inn med BankID"), view);
    login->setObjectName(QStringLiteral("loginButton"));
    connect(login, &QPushButton::clicked, this, [this] { openLogin(true); });
    layout->addStretch();
    layout->addWidget(m_status);
    layout->addWidget(login);
    layout->addStretch();
    setView(view);
    // Gives the label its first text; until then it is empty.
    updateStatus();
}

void LoginStatusViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    updateStatus();
}

void LoginStatusViewController::updateStatus()
{
    // The null check covers both a view that is not loaded yet and a label already destroyed with
    // its view, as the QPointer then reads null.
    if (m_status)
        m_status->setText(QString::fromUtf8(UserManager::sharedInstance().isLoggedIn() ? SIGNED_IN : SIGNED_OUT));
}

void LoginStatusViewController::openLogin(bool animated)
{
    // Does nothing when the screen stands outside a navigation controller. Each call makes a new
    // login screen, which the navigation takes over.
    if (platform::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::make_unique<BankIdViewController>(LoginMethod::bankId()), animated);
}

} // namespace svk
