#pragma once

#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "platform/maps/MapView.h"
#include "platform/ui/TableView.h"

#include <QPointer>

#include <memory>

namespace ck {

class IncidentReporter;

class CarServiceCenterTableViewDataSource;

// The workshop map and list over the chat: the event's workshops in a list with the selected one
// pinned on the map. "Velg verksted" registers the selected workshop on the report and goes on;
// "Lukk" goes back to the question. Storyboard "CarServiceCenterViewController". Main thread.
class CarServiceCenterViewController : public platform::ViewController,
                                       public ModalEventViewControllerType,
                                       public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit CarServiceCenterViewController(IncidentReporter &reporter, QObject *parent = nullptr);
    ~CarServiceCenterViewController() override;

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    void inject(const ChatEventPtr &event) override;

    platform::MapView *mapView() const { return m_mapView; }
    platform::TableView *tableView() const { return m_tableView; }
    SVKFFActivityIndicator *acitvityIndicator() const { return m_acitvityIndicator; }
    const CarServiceCenterTableViewDataSource *dataSource() const { return m_dataSource.get(); }

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

    void chooseWorkhopTapped();
    void dismissButtonTapped();

private:
    void showWorkshops(const EmbedableContentPtr &content);
    void setFirstServiceCenterSelected();
    void showPin(const platform::IndexPath &indexPath, bool animated);

    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    ChatEventPtr m_event;
    std::unique_ptr<CarServiceCenterTableViewDataSource> m_dataSource;
    QPointer<platform::MapView> m_mapView;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::Label> m_emptyLabel;
    QPointer<SVKFFPrimaryButton> m_chooseButton;
    QPointer<SVKFFActivityIndicator> m_acitvityIndicator;
    bool m_closing = false;
};

} // namespace ck
