/*
 * Lets the customer place the car on a map and orders roadside assistance to that place. Device
 * updates and address searches both end in showLocation(), which moves the map and fills the
 * labels; ordering looks the address up again and sends it off by mail for the current report.
 * m_customLocation and m_isShowingCustomLocation change together and tell a searched place from
 * the device's position, while m_ordering blocks a second order and closing. An event must be
 * injected before an order is placed. The callbacks hold the screen through a QPointer, since
 * answers can come after it has gone.
 */
#include "ClaimKit/ui/car/RoadsideAssistanceViewController.h"

#include "ClaimKit/car/CIRoadsideAssistanceOrdering.h"
#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/core/ChatRouters.h"
#include "ClaimKit/core/LocationManager.h"
#include "ClaimKit/ui/kit/CarMetrics.h"
#include "ClaimKit/ui/kit/Dimmable.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/kit/SVKFFTextField.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/maps/PointAnnotation.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <platform/core/FatalError.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ck {

namespace {

constexpr int kMapHeight = kit::RoadsideScreen::mapHeight;
constexpr double kSpan = kit::RoadsideScreen::span;
constexpr qreal kTextSize = kit::RoadsideScreen::textSize;

// A failed order without an error of its own.
struct RoadsideOrderFailed {
    QString description() const { return QStringLiteral("Failed to order roadside assistance"); }
};

platform::Label *label(const QString &name, QWidget *parent)
{
    auto *made = new platform::Label(parent);
    made->setObjectName(name);
    made->setNumberOfLines(0);
    made->setFont(SVKFFFont::Regular.font(kTextSize));
    return made;
}

} // namespace

RoadsideAssistanceViewController::RoadsideAssistanceViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter)
{
    setTitle(QStringLiteral("Veihjelp"));
}

void RoadsideAssistanceViewController::inject(const ChatEventPtr &event)
{
    // The screen works on a clone, and the delegate later gets that clone back with a failure or
    // completion, so a receiver cannot match it to the injected event by pointer.
    m_event = event ? event->clone() : nullptr;
}

void RoadsideAssistanceViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("roadsideAssistanceView"));
    setBackgroundColor(root, SVKFFColor::white());
    m_botText = QStringLiteral("Vis meg hvor bilen står, så sender vi bilberger dit. Søk etter adressen hvis bilen står et annet sted enn der du er.");
    m_chatbotTextLabel = label(QStringLiteral("chatbotTextLabel"), root);
    m_chatbotTextLabel->setText(m_botText);
    m_mapView = new platform::MapView(root);
    m_mapView->setObjectName(QStringLiteral("mapView"));
    m_mapView->setFixedHeight(kMapHeight);
    // Position updates from the map arrive in didUpdateUserLocation().
    m_mapView->setDelegate(this);
    m_searchTextField = new SVKFFTextField(root);
    m_searchTextField->setObjectName(QStringLiteral("searchTextField"));
    auto *search = new SVKFFPrimaryButton(QStringLiteral("Søk"), root);
    search->setObjectName(QStringLiteral("searchButton"));
    connect(search, &QAbstractButton::clicked, this, [this] { searchButtonTapped(); });
    auto *mine = new SVKFFPrimaryButton(QStringLiteral("Min posisjon"), root);
    mine->setObjectName(QStringLiteral("userLocationButton"));
    connect(mine, &QAbstractButton::clicked, this, [this] { getUserLocationTapped(); });
    m_streetAddressLabel = label(QStringLiteral("streetAddressLabel"), root);
    // Stands until the first address lookup answers; a lookup without a street shows the same
    // word.
    m_streetAddressLabel->setText(QStringLiteral("Ukjent"));
    m_zipAndCityLabel = label(QStringLiteral("zipAndCityLabel"), root);
    m_latitudeLabel = label(QStringLiteral("latitudeLabel"), root);
    m_longitudeLabel = label(QStringLiteral("longitudeLabel"), root);
    auto *order = new SVKFFPrimaryButton(QStringLiteral("Bestill veihjelp"), root);
    order->setObjectName(QStringLiteral("orderAssistanceButton"));
    connect(order, &QAbstractButton::clicked, this, [this] { orderAssistanceTapped(); });
    auto *close = new SVKFFPrimaryButton(QStringLiteral("Avbryt"), root);
    close->setObjectName(QStringLiteral("dismissButton"));
    connect(close, &QAbstractButton::clicked, this, [this] { dismissButtonTapped(); });

    const int margin = int(kit::ModalScreen::margin);
    const int spacing = int(kit::ModalScreen::spacing);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(spacing);
    searchRow->addWidget(m_searchTextField, 1);
    searchRow->addWidget(search);
    auto *place = new QGridLayout;
    place->addWidget(m_streetAddressLabel, 0, 0, 1, 2);
    place->addWidget(m_zipAndCityLabel, 1, 0, 1, 2);
    place->addWidget(m_latitudeLabel, 2, 0);
    place->addWidget(m_longitudeLabel, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(spacing);
    buttons->addWidget(close);
    buttons->addWidget(order);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(margin, margin, margin, margin);
    content->setSpacing(spacing);
    content->addWidget(m_chatbotTextLabel);
    content->addLayout(searchRow);
    content->addWidget(mine);
    content->addLayout(place);
    content->addStretch();
    content->addLayout(buttons);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mapView);
    // The map has a fixed height, so the texts and buttons get all the height that is left.
    layout->addLayout(content, 1);

    // The overlay belongs to none of the layouts, so it can cover the other views instead of
    // taking room among them. For that reason setOrdering() has to size it and raise it.
    m_activityIndicatorContainer = new QWidget(root);
    m_activityIndicatorContainer->setObjectName(QStringLiteral("activityIndicatorContainer"));
    // Clear until an order runs: the darkening fades in behind the indicator then.
    m_activityIndicator = new SVKFFActivityIndicator(m_activityIndicatorContainer);
    auto *overlay = new QVBoxLayout(m_activityIndicatorContainer);
    overlay->addWidget(m_activityIndicator, 0, Qt::AlignCenter);
    m_activityIndicatorContainer->hide();
}

void RoadsideAssistanceViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    if (m_event && m_event->embedableContentProvider) {
        const QPointer<RoadsideAssistanceViewController> self(this);
        // The answer may come after the screen has gone. An error leaves the screen's own text as
        // it is.
        m_event->embedableContentProvider->prepareContent([self](EmbedableContentPtr content, OptionalError error) {
            if (self && !error)
                self->showDeductibleCostInformation(content);
        });
    }
    LocationManager::sharedManager().requestLocationAuthorizationIfNeeded(this);
    m_mapView->setShowsUserLocation(true);
}

void RoadsideAssistanceViewController::showDeductibleCostInformation(const EmbedableContentPtr &content)
{
    const CarCardData *card = content ? content->carCardData() : nullptr;
    if (!card || !card->deductibleCostInformation)
        return;
    // Appended to the screen's own text once, however often the screen appears.
    m_chatbotTextLabel->setText(m_botText + QStringLiteral("\n\n") + *card->deductibleCostInformation);
}

// Updates are ignored while a searched place is shown; otherwise the next position from the device
// would pull the map and the labels away from it.
void RoadsideAssistanceViewController::didUpdateUserLocation(platform::MapView &, const platform::UserLocation &userLocation)
{
    if (userLocation.location() && !m_isShowingCustomLocation)
        showLocation(*userLocation.location(), false);
}

// Shows a place from either source. The coordinates appear at once, the address when its lookup
// answers.
void RoadsideAssistanceViewController::showLocation(const platform::Location &location, bool isCustomLocation)
{
    // Clearing first keeps the map at one pin at most. Only a searched place gets a pin; for the
    // device's position the map shows the user location itself.
    m_mapView->removeAllAnnotations();
    if (isCustomLocation)
        m_mapView->showAnnotations({std::make_shared<platform::PointAnnotation>(location.coordinate)}, true);
    // Set without animation because the centre and span are read back right below. Only the shift
    // that follows is animated.
    m_mapView->setRegion(platform::MapRegion{location.coordinate, platform::MapSpan{kSpan, kSpan}}, false);
    // The place sits a quarter of the map's height above the middle, clear of the texts below.
    QGeoCoordinate centre = m_mapView->centerCoordinate();
    // A lower centre latitude moves the place up on the screen. With the place at 59.90 and a span
    // of 0.02 the centre becomes 59.895, so the place lies 0.005 north of the middle.
    centre.setLatitude(centre.latitude() - 0.25 * m_mapView->region().span.latitudeDelta);
    m_mapView->setCenterCoordinate(centre, true);
    m_latitudeLabel->setText(coordinateText(location.coordinate.latitude()));
    m_longitudeLabel->setText(coordinateText(location.coordinate.longitude()));
    const QPointer<RoadsideAssistanceViewController> self(this);
    LocationManager::sharedManager().fetchAddress(location, [self](std::optional<QString> street, std::optional<QString> city,
                                                                   std::optional<QString> zip) {
        if (!self)
            return;
        self->m_streetAddressLabel->setText(street.value_or(QStringLiteral("Ukjent")));
        // "0150" and "Oslo" give "0150 Oslo". A missing part is left empty but the space between
        // them stays.
        self->m_zipAndCityLabel->setText(zip.value_or(QString()) + u' ' + city.value_or(QString()));
    });
}

void RoadsideAssistanceViewController::searchButtonTapped()
{
    if (!m_searchTextField->hasText())
        return;
    const QString text = m_searchTextField->text();
    m_searchTextField->resignFirstResponder();
    const QPointer<RoadsideAssistanceViewController> self(this);
    // No match or an invalid coordinate leaves the map, the labels and the earlier place as they
    // were.
    LocationManager::sharedManager().performPlacemarkSearch(text, [self](std::optional<platform::Placemark> placemark) {
        if (!self || !placemark || !placemark->coordinate.isValid())
            return;
        platform::Location location;
        location.coordinate = placemark->coordinate;
        // The two members go together: the location is what an order will use, and the flag keeps
        // device updates from moving the map.
        self->m_customLocation = location;
        self->m_isShowingCustomLocation = true;
        self->showLocation(location, true);
        self->m_mapView->setShowsUserLocation(false);
    });
}

// Undoes a search: the flag and the searched place are cleared, so both the map and a later order
// go back to the device's position.
void RoadsideAssistanceViewController::getUserLocationTapped()
{
    LocationManager::sharedManager().requestLocationAuthorizationIfNeeded(this);
    m_isShowingCustomLocation = false;
    m_mapView->setShowsUserLocation(true);
    m_customLocation.reset();
    m_searchTextField->setText(QString());
    m_searchTextField->resignFirstResponder();
    // Without a known position nothing moves yet. As the flag is now false, the next device update
    // shows the place.
    if (const auto &location = m_mapView->userLocation()->location())
        showLocation(*location, false);
}

void RoadsideAssistanceViewController::dismissButtonTapped()
{
    // A running order cannot be cancelled from here; its own callback uncovers the screen.
    if (m_ordering)
        return;
    if (auto *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

// The flag changes before the fade starts, so the checks on it hold from the first tap and not
// only once the overlay is dark. The completion is used only when ordering ends.
void RoadsideAssistanceViewController::setOrdering(bool ordering, std::function<void()> completion)
{
    m_ordering = ordering;
    QWidget *overlay = m_activityIndicatorContainer;
    const QPointer<RoadsideAssistanceViewController> self(this);
    if (ordering) {
        // Sized at each order, as no layout keeps the overlay in step with the view.
        overlay->setGeometry(view()->rect());
        overlay->show();
        overlay->raise();
        ck::dim(overlay, DimDirection::In, SVKFFColor::black(), kit::Dimming::busyIndicatorAlpha,
                kit::Dimming::busyIndicatorFade, [self] {
                    // The order may have ended during the fade-in, and then the indicator must not
                    // start.
                    if (self && self->m_ordering)
                        self->m_activityIndicator->startAnimating();
                });
        return;
    }
    ck::dim(overlay, DimDirection::Out, SVKFFColor::black(), 0, kit::Dimming::busyIndicatorFade,
            [self, completion = std::move(completion)] {
                // If another order began during the fade-out, the overlay and indicator are left
                // to it. The completion runs regardless, so it has to check for itself that the
                // screen still exists.
                if (self && !self->m_ordering) {
                    self->m_activityIndicator->stopAnimating();
                    self->m_activityIndicatorContainer->hide();
                }
                if (completion)
                    completion();
            });
}

void RoadsideAssistanceViewController::orderAssistanceTapped()
{
    if (m_ordering)
        return;
    if (!m_event)
        platform::fatalError(QStringLiteral("No event injected to work with"));
    const auto report = m_reporter.currentReport();
    CarReport *car = carReportOf(report.get());
    // Whoever opens this screen must make sure that the current report is a car report which can
    // still order assistance; anything else ends in the fatal error.
    if (!car || !car->roadsideAssistanceOrderable())
        platform::fatalError(QStringLiteral("No Current Report to work with"));
    // A searched place wins over the device's position, also when both are known.
    const std::optional<platform::Location> position = m_customLocation ? m_customLocation : m_mapView->userLocation()->location();
    if (!position) {
        // Returns before the overlay is shown, so the customer can search or locate again and
        // retry.
        platform::Alert alert(QStringLiteral("Oisann"),
                              QStringLiteral("Vi klarte ikke finne noen adresse. Endre søket ditt eller finn din posisjon på nytt"));
        alert.addAction({QStringLiteral("OK"), platform::Alert::ActionStyle::Default, {}});
        alert.present(view());
        return;
    }
    setOrdering(true);
    const QPointer<RoadsideAssistanceViewController> self(this);
    const ChatEventPtr event = m_event;
    const platform::Location place = *position;
    // The order goes out even when the screen has gone; the claim's owner keeps its reporter until then.
    IncidentReporter &reporter = m_reporter;
    // The address is looked up anew for the exact place being ordered, rather than read from
    // labels that may still be waiting for their own lookup.
    LocationManager::sharedManager().fetchAddress(place, [self, event, report, place, &reporter](std::optional<QString> street,
                                                                                                std::optional<QString> city,
                                                                                                std::optional<QString> zip) {
        // Mind the order: the lookup answers street, city, zip, while this call takes street, zip,
        // city. All three have the same type, so the compiler would not notice a swap.
        const QString from = CIRoadsideAssistanceOrdering::locationText(street, zip, city, place.coordinate.latitude(),
                                                                        place.coordinate.longitude());
        CIRoadsideAssistanceOrdering::orderFalckRoadAssitanceByMail(reporter, report, from,
                                                                  [self, event](bool success, OptionalError error) {
            if (!self)
                return;
            if (!success) {
                // The chat closes the screen and shows its error step; without a chat the screen
                // must not stay covered.
                self->setOrdering(false, {});
                if (auto *receiver = self->delegate())
                    receiver->modalEventFailed(*self, event, error ? *error : AnyError(RoadsideOrderFailed{}));
                return;
            }
            // Success runs in sequence: the overlay fades out, the screen closes, and only then is
            // the delegate told, so the chat goes on after the screen is down. Each step checks
            // the screen again, as it may go away in between.
            self->setOrdering(false, [self, event] {
                if (!self)
                    return;
                self->dismiss(true, [self, event] {
                    if (self && self->delegate())
                        self->delegate()->modalEventCompleted(*self, event);
                });
            });
        });
    });
}

} // namespace ck
