#pragma once

#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"

#include <QPointer>

#include <functional>

#include <optional>

namespace ck {

class IncidentReporter;

// Roadside assistance ordered from the chat: a map of where the car is (the device's position, or
// a place the customer searched for), its address and coordinates, and the order button, which
// sends the place to the insurer for the claim. Success closes the screen and the chat goes on; a
// failure goes to the chat's error step. Storyboard "RoadsideAssistanceViewController".
class RoadsideAssistanceViewController : public platform::ViewController,
                                         public ModalEventViewControllerType,
                                         public platform::MapView::Delegate {
    Q_OBJECT
public:
    explicit RoadsideAssistanceViewController(IncidentReporter &reporter, QObject *parent = nullptr);

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    platform::MapView *mapView() const { return m_mapView; }
    platform::Label *streetAddressLabel() const { return m_streetAddressLabel; }
    platform::Label *zipAndCityLabel() const { return m_zipAndCityLabel; }
    platform::Label *latitudeLabel() const { return m_latitudeLabel; }
    platform::Label *longitudeLabel() const { return m_longitudeLabel; }
    platform::Label *chatbotTextLabel() const { return m_chatbotTextLabel; }
    SVKFFTextField *searchTextField() const { return m_searchTextField; }
    bool isShowingCustomLocation() const { return m_isShowingCustomLocation; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didUpdateUserLocation(platform::MapView &map, const platform::UserLocation &userLocation) override;

    void dismissButtonTapped();
    void orderAssistanceTapped();
    void getUserLocationTapped();
    void searchButtonTapped();

private:
    void showLocation(const platform::Location &location, bool isCustomLocation);
    void showDeductibleCostInformation(const EmbedableContentPtr &content);
    // The busy overlay: darkened in over 0.2 s, then the indicator runs; darkened out over 0.2 s,
    // then the indicator stops, the overlay hides and `completion` runs.
    void setOrdering(bool ordering, std::function<void()> completion = {});

    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    ChatEventPtr m_event;
    bool m_isShowingCustomLocation = false;
    std::optional<platform::Location> m_customLocation;
    QString m_botText;
    bool m_ordering = false;

    QPointer<platform::MapView> m_mapView;
    QPointer<platform::Label> m_streetAddressLabel;
    QPointer<platform::Label> m_zipAndCityLabel;
    QPointer<platform::Label> m_latitudeLabel;
    QPointer<platform::Label> m_longitudeLabel;
    QPointer<platform::Label> m_chatbotTextLabel;
    QPointer<SVKFFTextField> m_searchTextField;
    QPointer<QWidget> m_activityIndicatorContainer;
    QPointer<SVKFFActivityIndicator> m_activityIndicator;
};

} // namespace ck
