/*
 * Runs a modal picture chooser from the injected event to the answer. inject has to come before
 * viewDidLoad, which builds the views, reads the question from the stored event and fills the
 * model and then the view model. A tap goes to the model, which gets the reporter to record the
 * choice; the screen is then dismissed and the delegate told of the completion. The close item
 * tells the delegate of a cancellation instead. Both ways out set m_closing, so the delegate hears
 * of one outcome at most.
 */
#include "ClaimKit/ui/camera/MultiImageViewController.h"

#include "ClaimKit/chat/IncidentReporter.h"
#include "ClaimKit/processguide/step/ProcessguideChatEvent.h"
#include "ClaimKit/ui/camera/MultiImageCollectionViewCell.h"
#include "ClaimKit/ui/camera/MultiImageHeaderView.h"
#include "ClaimKit/ui/kit/CaptureMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFModuleLabel.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

#include <QVBoxLayout>

namespace ck {

namespace {

// The question of a process-guide event, when the event is one and carries a question.
const ProcessguideQuestion *questionOf(const ChatEventPtr &event)
{
    // The cast gives null for a null event as well as for another kind of event, so both count as
    // having no question. The returned pointer points into the event and is good only while the
    // event is kept.
    const auto *guided = dynamic_cast<const ProcessguideChatEvent *>(event.get());
    return guided && guided->question ? guided->question.get() : nullptr;
}

} // namespace

MultiImageViewController::MultiImageViewController(IncidentReporter &reporter, QObject *parent)
    : platform::ViewController(parent), m_reporter(reporter) {}

MultiImageViewController::~MultiImageViewController() = default;

void MultiImageViewController::inject(const ChatEventPtr &event)
{
    // The screen works on its own clone, and it is this clone that modalEventCompleted gets, not
    // the object passed in.
    m_event = event ? event->clone() : nullptr;
}

platform::BarButtonItem *MultiImageViewController::closeButtonItem() const
{
    return const_cast<MultiImageViewController *>(this)->navigationItem()->leftBarButtonItem();
}

void MultiImageViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    navigationItem()->setLeftBarButtonItem(
        new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Close, [this] { dismissButton(); }));
    QWidget *root = view();
    root->setObjectName(QStringLiteral("multiImageView"));
    setBackgroundColor(root, SVKFFColor::white());
    m_headerView = new MultiImageHeaderView(root);
    m_headerView->setObjectName(QStringLiteral("multiImageHeaderView"));
    m_collectionView = new platform::CollectionView();
    m_collectionView->setObjectName(QStringLiteral("multiImageCollectionView"));
    m_collectionView->registerClass(MultiImageCollectionViewCell::reuseIdentifier, [] { return new MultiImageCollectionViewCell; });
    m_collectionView->setDelegate(this);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_headerView);
    layout->addWidget(m_collectionView, 1);

    // The pictures stand for the alternatives at their places, so all of them are shown or none.
    const ProcessguideQuestion *question = questionOf(m_event);
    // Left unset when the question has no list of alternatives, which the model can thus tell from
    // a list that is empty.
    std::optional<std::vector<MultiImageChooserModel::Alternative>> alternatives;
    if (question && question->alternatives) {
        alternatives.emplace();
        for (const ProcessguideAnswer &answer : *question->alternatives)
            alternatives->push_back({answer.code, int(answer.sequence), answer.image});
    }
    // Counted here because the next statement moves the list into the model.
    const std::size_t offered = alternatives ? alternatives->size() : 0;
    m_model.emplace(question ? question->code : QString(), question ? std::optional<QString>(question->label) : std::nullopt,
                    std::move(alternatives));
    // If four alternatives give only three images, 3 differs from 4 and no picture is shown, as an
    // item's number could then point at the wrong alternative. In this case m_viewModel stays null
    // and the collection view gets no data source.
    if (!question || !question->alternatives || m_model->images().size() != offered) {
        m_headerView->hide(); // nothing to show: the customer can only close the screen
        return;
    }
    setBackgroundColor(m_collectionView, SVKFFColor::offWhite());
    setBackgroundColor(root, SVKFFColor::offWhite());
    m_headerView->headerLabel()->setText(m_model->headerLabel().value_or(QString()));
    m_viewModel = std::make_unique<MultiImageViewModel>(m_collectionView, m_model->images(), m_model->headerLabel());
}

void MultiImageViewController::collectionViewDidSelectItemAtIndexPath(platform::CollectionView *,
                                                                      const platform::IndexPath &indexPath)
{
    // A further tap while the dismissal is running must not record a second answer.
    if (m_closing || !m_model)
        return;
    // A choice the model turns down leaves the screen open and m_closing unset, so another picture
    // can still be tapped.
    if (!m_model->choose(m_reporter, indexPath.item()))
        return;
    m_closing = true;
    // The callback runs when the dismissal is over, and the controller may be gone by then. The
    // guarded pointer covers that, and the callback holds its own reference to the event.
    QPointer<MultiImageViewController> self(this);
    const ChatEventPtr event = m_event;
    dismiss(true, [self, event] {
        if (self && self->delegate())
            self->delegate()->modalEventCompleted(*self, event);
    });
}

void MultiImageViewController::dismissButton()
{
    if (m_closing)
        return;
    // Set before the delegate is called, so a call back into this method or a tap on a picture
    // does nothing. Unlike a choice, a cancellation is reported before the dismissal starts, and
    // the controller has to survive that call because dismiss follows.
    m_closing = true;
    if (ModalEventViewControllerTypeDelegate *receiver = delegate())
        receiver->modalEventCanceled(*this);
    dismiss(true);
}

QSizeF MultiImageViewController::collectionViewSizeForItemAtIndexPath(platform::CollectionView *,
                                                                      const platform::IndexPath &)
{
    return MultiImageChooserModel::itemSize(mainScreenWidth());
}

QMarginsF MultiImageViewController::collectionViewInsetForSectionAtIndex(platform::CollectionView *, int)
{
    const qreal inset = MultiImageChooserModel::kSectionInset;
    return {inset, inset, inset, inset};
}

qreal MultiImageViewController::collectionViewMinimumLineSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    return MultiImageChooserModel::kMinimumLineSpacing;
}

// What a full row leaves between its pictures, a hair less so that three always fit: the rows
// then stand in columns, a short last row too (a full row spreads its spare room, the last does
// not).
qreal MultiImageViewController::collectionViewMinimumInteritemSpacingForSectionAtIndex(platform::CollectionView *, int)
{
    const qreal perRow = MultiImageChooserModel::kItemsPerRow;
    // Say the screen is 320 wide, the inset 10 and a picture 96, three to a row: 320 - 20 - 288
    // leaves 12, so each of the two gaps gets 6 less the tolerance. perRow is a qreal, which keeps
    // the division from rounding down, and the result is never below 0.
    const qreal spare = mainScreenWidth() - 2 * MultiImageChooserModel::kSectionInset
        - perRow * MultiImageChooserModel::itemSize(mainScreenWidth()).width();
    return std::max<qreal>(spare / (perRow - 1) - kit::MultiImageScreen::spacingTolerance, 0);
}

qreal MultiImageViewController::mainScreenWidth() const
{
    // Uses viewIfLoaded, not view(), so that asking for the width does not itself bring about the
    // loading of the view.
    const platform::Window *window = viewIfLoaded() ? platform::Window::forWidget(viewIfLoaded()) : nullptr;
    return window ? window->width() : platform::Window::kWidth;
}

MultiImageHeaderView *MultiImageViewController::headerView() const
{
    return m_headerView;
}

} // namespace ck
