/*
 * Shows the location permission as two radio buttons and passes a click on to LocationPermission.
 * The buttons are set from the platform's authorization status, which is read again when the view
 * is loaded, when it is about to appear and when the location manager reports a change. loadView()
 * creates the button group that the refresh works on.
 */
#include "app/window/AppSettingsViewController.h"

#include "app/launch/LocationPermission.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace svk {

AppSettingsViewController::AppSettingsViewController(platform::UserDefaults &defaults, QObject *parent)
    : platform::ViewController(parent)
    , m_defaults(defaults)
    , m_permission(new platform::LocationManager(this))
{
    setTitle(QStringLiteral("Solvarkin"));
    connect(m_permission, &platform::LocationManager::authorizationChanged, this, [this] { showPermission(); });
}

void AppSettingsViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *heading = new QLabel(QStringLiteral("Posisjon"), view);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Tillat tilgang til posisjon"), view));

    m_choices = new QButtonGroup(view);
    const struct {
        Choice choice;
        const char *title;
        const char *name;
    } choices[] = {{Never, NEVER, "locationNever"}, {WhileUsing, WHILE_USING, "locationWhileUsing"}};
    for (const auto &entry : choices) {
        auto *button = new QRadioButton(QString::fromUtf8(entry.title), view);
        button->setObjectName(QString::fromLatin1(entry.name));
        // The choice doubles as the button's id, which is how the click handler and
        // showPermission() recognize it.
        m_choices->addButton(button, entry.choice);
        layout->addWidget(button);
    }
    layout->addStretch();
    // idClicked is emitted for clicks, not for setChecked(), so refreshing the buttons does not
    // request a permission change.
    connect(m_choices, &QButtonGroup::idClicked, this,
            [this](int choice) { LocationPermission::change(choice == WhileUsing, m_defaults); });
    setView(view);
    showPermission();
}

void AppSettingsViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // The status may have changed while the view was not showing, so it is read again.
    showPermission();
}

void AppSettingsViewController::showPermission()
{
    // The permission signal is connected in the constructor and can arrive before loadView() has
    // made the buttons.
    if (!m_choices)
        return;
    using platform::AuthorizationStatus;
    // Stays -1 unless a case below decides; no button has that id, so both end up unchecked.
    int shown = -1; // not decided yet: neither choice
    switch (platform::LocationManager::authorizationStatus()) {
    case AuthorizationStatus::AuthorizedAlways:
    case AuthorizationStatus::AuthorizedWhenInUse:
        shown = WhileUsing;
        break;
    case AuthorizationStatus::Denied:
    case AuthorizationStatus::Restricted:
        shown = Never;
        break;
    case AuthorizationStatus::NotDetermined:
        break;
    }
    // An exclusive group keeps one button checked; it lets go for the undecided state.
    m_choices->setExclusive(false);
    for (QAbstractButton *button : m_choices->buttons())
        button->setChecked(m_choices->id(button) == shown);
    // Exclusivity has to return after the update, or a click could leave both buttons checked.
    m_choices->setExclusive(true);
}

} // namespace svk
