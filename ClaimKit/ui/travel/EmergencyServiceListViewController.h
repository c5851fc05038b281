#pragma once

#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "ClaimKit/ui/travel/EmergencyServiceListTableViewDataSource.h"
#include "platform/maps/MapView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>

namespace ck {

class IncidentReporter;

// The modal screen on which a traveller picks an emergency service from all those found near
// them: a map with the selected service's pin, a header naming the kind ("Legevakter i
// nærheten"), the list with distances, and buttons to choose or close. The services come from the
// injected event's content; choosing stores the selected one in the travel report and lets the
// chat go on, closing steps the chat back. Storyboard "EmergencyServiceListViewController".
// Main thread only.
class EmergencyServiceListViewController : public platform::ViewController,
                                           public ModalEventViewControllerType,
                                           public platform::TableViewDelegate,
                                           public platform::MapView::Delegate {
    Q_OBJECT
public:
    struct Config {
        struct Constants {
            static constexpr qreal mapViewHeight = 240;
            static constexpr qreal topLabelSize = 20;
        };
    };

    explicit EmergencyServiceListViewController(IncidentReporter &reporter, QObject *parent = nullptr);

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    platform::MapView *mapView() const { return m_mapView; }
    platform::TableView *tableView() const { return m_tableView; }
    SVKFFActivityIndicator *acitvityIndicator() const { return m_acitvityIndicator; }
    platform::Label *topLabel() const { return m_topLabel; }
    SVKFFPrimaryButton *chooseButton() const { return m_chooseButton; }
    SVKFFPrimaryButton *dismissButton() const { return m_dismissButton; }
    // The map's mark of the customer's own position.
    const std::shared_ptr<platform::UserLocation> &userLocation() const;

    void viewDidLoad() override;
    void chooseServiceTapped();
    void dismissButtonTapped();

    void tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::unique_ptr<platform::AnnotationView> viewForAnnotation(platform::MapView &map,
                                                                const std::shared_ptr<platform::MapAnnotation> &annotation) override;

    // "Legevakter i nærheten": the kind's plural word, each word capitalised.
    static QString headerText(const ProviderType &type);

private:
    void buildViews();
    void showServices(const EmbedableContentPtr &content, const OptionalError &error);
    void fail(OptionalError error);
    void setFirstServiceCenterSelected();

    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    QPointer<platform::MapView> m_mapView;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::Label> m_topLabel;
    QPointer<SVKFFPrimaryButton> m_chooseButton;
    QPointer<SVKFFPrimaryButton> m_dismissButton;
    QPointer<SVKFFActivityIndicator> m_acitvityIndicator;
    ChatEventPtr m_event;
    std::unique_ptr<EmergencyServiceListTableViewDataSource> m_tableViewDataSource;
};

} // namespace ck
