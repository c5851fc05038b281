/*
 * Fades a coloured overlay child in or out behind a view's content. The two directions share no
 * stored state: In names its overlay, and Out finds it again by that name among the view's direct
 * children. Both leave the rest to the callback at the end of the fade, where Out removes its
 * overlay before the caller's completion runs.
 */
#include "ClaimKit/ui/kit/Dimmable.h"

#include "ClaimKit/ui/kit/EdgePinning.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "ClaimKit/ui/kit/ViewColor.h"

#include <QPointer>
#include <QWidget>

namespace ck {

namespace {

const QString dimViewName = QStringLiteral("dimView");

// The back-most overlay that an earlier In put into `view`.
QWidget *backMostOverlay(QWidget *view)
{
    // Qt moves a lowered widget to the front of its parent's child list, so the first match is the
    // overlay lowered last: after two Ins, one Out takes the second.
    for (QObject *child : view->children()) {
        auto *subview = qobject_cast<QWidget *>(child);
        if (subview && subview->objectName() == dimViewName)
            return subview;
    }
    return nullptr;
}

void dimIn(QWidget *view, const QColor &color, qreal alpha, double speed, std::function<void()> completion)
{
    auto *overlay = new QWidget(view);
    overlay->setObjectName(dimViewName);
    overlay->setGeometry(view->rect());
    setBackgroundColor(overlay, color);
    setAlpha(overlay, 0);
    overlay->lower();
    pinToEdges(overlay);
    overlay->show();
    animateAlpha(overlay, alpha, speed, [completion = std::move(completion)](bool) {
        if (completion)
            completion();
    });
}

void dimOut(QWidget *view, qreal alpha, double speed, std::function<void()> completion)
{
    // Guarded, because the overlay can be destroyed along with its view during the fade; the
    // callback then skips the removal.
    QPointer<QWidget> overlay = backMostOverlay(view);
    auto finish = [overlay, completion = std::move(completion)](bool) {
        if (overlay) {
            // Out of the view's subviews at once; freed on the next turn of the loop.
            overlay->hide();
            // Detached before the completion runs, so a completion that dims again cannot find
            // this overlay by name.
            overlay->setParent(nullptr);
            overlay->deleteLater();
        }
        if (completion)
            completion();
    };
    if (!overlay) {
        // Nothing to fade: the empty animation still ends, and the completion still runs.
        ViewAnimation::animate(view, QByteArrayLiteral("dimOut"), speed, {}, std::move(finish));
        return;
    }
    animateAlpha(overlay, alpha, speed, std::move(finish));
}

} // namespace

void dim(QWidget *view, DimDirection direction, const QColor &color, qreal alpha, double speed,
         std::function<void()> completion)
{
    if (direction == DimDirection::In)
        dimIn(view, color, alpha, speed, std::move(completion));
    else
        dimOut(view, alpha, speed, std::move(completion));
}

void Dimmable::dim(DimDirection direction, const QColor &color, qreal alpha, double speed,
                   std::function<void()> completion)
{
    // The qualifier is needed: inside the class, the member overloads hide the free function.
    ck::dim(dimmableView(), direction, color, alpha, speed, std::move(completion));
}

} // namespace ck
