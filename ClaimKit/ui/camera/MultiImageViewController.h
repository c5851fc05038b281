#pragma once

#include "ClaimKit/capture/MultiImageChooserModel.h"
#include "ClaimKit/ui/camera/MultiImageViewModel.h"
#include "ClaimKit/ui/modal/ModalEventViewControllerType.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace platform {
class BarButtonItem;
}

namespace ck {

class IncidentReporter;

class MultiImageHeaderView;

// The chooser a process-guide question with picture answers opens: the question's label above its
// alternatives' pictures, three to a row. A tap on a picture records that alternative's code as
// the answer in the current report, closes the screen and hands the event back; the close control
// cancels the step. Storyboard "MultiImage". Main thread only.
class MultiImageViewController : public platform::ViewController,
                                 public ModalEventViewControllerType,
                                 public platform::CollectionViewDelegate {
    Q_OBJECT

public:
    static inline const QString storyboardName = QStringLiteral("MultiImage");

    explicit MultiImageViewController(IncidentReporter &reporter, QObject *parent = nullptr);
    ~MultiImageViewController() override;

    ModalEventViewControllerTypeDelegate *delegate() const override { return m_delegate.get(); }
    void setDelegate(ModalEventViewControllerTypeDelegate *delegate) override { m_delegate = delegate; }
    // Keeps the event and, for a process-guide question with alternatives, the question and its
    // alternatives in the order of their sequence.
    void inject(const ChatEventPtr &event) override;

    platform::CollectionView *multiImageCollectionView() const { return m_collectionView; }
    MultiImageHeaderView *headerView() const;
    platform::BarButtonItem *closeButtonItem() const;
    // Present once the view has loaded with pictures to show.
    const MultiImageViewModel *viewModel() const { return m_viewModel.get(); }

    void viewDidLoad() override;
    void dismissButton();

    void collectionViewDidSelectItemAtIndexPath(platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath) override;
    QSizeF collectionViewSizeForItemAtIndexPath(platform::CollectionView *collectionView,
                                                const platform::IndexPath &indexPath) override;
    QMarginsF collectionViewInsetForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    qreal collectionViewMinimumLineSpacingForSectionAtIndex(platform::CollectionView *collectionView, int section) override;
    qreal collectionViewMinimumInteritemSpacingForSectionAtIndex(platform::CollectionView *collectionView,
                                                                 int section) override;

private:
    // The width of the phone's screen: the window's, or the phone's own before there is one.
    qreal mainScreenWidth() const;

    IncidentReporter &m_reporter; // the claim under way, which the chat handed over
    platform::WeakTarget::Ref<ModalEventViewControllerTypeDelegate> m_delegate;
    ChatEventPtr m_event;
    std::optional<MultiImageChooserModel> m_model;
    std::unique_ptr<MultiImageViewModel> m_viewModel;
    QPointer<platform::CollectionView> m_collectionView;
    QPointer<MultiImageHeaderView> m_headerView;
    bool m_closing = false;
};

} // namespace ck
