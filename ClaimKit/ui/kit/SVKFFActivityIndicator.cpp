/*
 * Builds the typing-dots nib and fits it into the platform's activity indicator. The constructor
 * fixes the size, loads the nib, hands its view to the base class with a callback that runs or
 * stops the dots, and last installs the two fades. After that the base class decides when to start
 * and stop, and this code only supplies what happens then.
 */
#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/NibLoadableView.h"
#include "ClaimKit/ui/kit/TypingDotsAnimationView.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"
#include "platform/ui/NibRegistry.h"

#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace ck {

namespace {

// The nib: a root view with the dots in its middle.
QWidget *makeActivityIndicatorNib()
{
    auto *root = new QWidget;
    auto *dots = new TypingDotsAnimationView(root);
    dots->setObjectName(QStringLiteral("typingDotsAnimationView"));
    dots->setDotWidth(kit::TypingDots::dotWidth);
    dots->setDotHeight(kit::TypingDots::dotHeight);
    dots->setDotSpace(kit::TypingDots::dotSpace);
    // Gaps lie only between dots: three dots 10 wide with gaps of 5 would need 3 * 10 + 2 * 5 =
    // 40.
    const qreal width = kit::TypingDots::count * kit::TypingDots::dotWidth
                        + (kit::TypingDots::count - 1) * kit::TypingDots::dotSpace;
    dots->setFixedSize(int(std::ceil(width)), int(2 * kit::TypingDots::dotHeight));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dots, 0, Qt::AlignCenter);
    return root;
}

} // namespace

void SVKFFActivityIndicator::registerNib()
{
    platform::NibRegistry::registerNib(QStringLiteral("SVKFFActivityIndicator"), makeActivityIndicatorNib);
}

SVKFFActivityIndicator::SVKFFActivityIndicator(QWidget *parent)
    : SVKFFActivityIndicator(QRect(0, 0, 0, 0), parent)
{
}

SVKFFActivityIndicator::SVKFFActivityIndicator(const QRect &frame, QWidget *parent) : platform::ActivityIndicator(parent)
{
    // Unlike the platform's, the kit's indicator takes the touches over it, and is there with its
    // parent until it is first stopped.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setVisible(true);
    setGeometry(QRect(frame.topLeft(), kit::ActivityIndicator::size.toSize()));
    // Must come before xibSetup(), which sizes the nib's view from rect().
    setFixedSize(kit::ActivityIndicator::size.toSize());
    xibSetup();
    setTransitions(
        [this] {
            // Dropping to 0 first makes the fade start from nothing, whatever alpha the view had
            // before; it is already visible from construction.
            ck::setAlpha(this, 0);
            ck::animateAlpha(this, 1, kit::ActivityIndicator::fadeDuration);
        },
        [this](std::function<void()> gone) {
            // The base class's callback is handed to the end of the fade, and the completion's
            // bool is ignored: gone runs whenever the completion does.
            ck::animateAlpha(this, 0, kit::ActivityIndicator::fadeDuration, [gone = std::move(gone)](bool) { gone(); });
        });
}

void SVKFFActivityIndicator::xibSetup()
{
    // Runs during construction, when the dynamic type is still this class, so the nib loaded is
    // "SVKFFActivityIndicator".
    QWidget *view = NibLoadableView::loadViewFromNib(this);
    m_typingDotsAnimationView = view->findChild<TypingDotsAnimationView *>(QStringLiteral("typingDotsAnimationView"));
    // The callback holds this guarded pointer, which turns null when the dots are destroyed, so a
    // late start or stop does nothing.
    QPointer<TypingDotsAnimationView> dots = m_typingDotsAnimationView;
    setAnimationView(view, [dots](bool running) {
        if (!dots)
            return;
        if (running)
            dots->runTypingAnimation(std::numeric_limits<double>::infinity());
        else
            dots->stopAnimating();
    });
    // Once is enough, since the indicator's size is fixed.
    view->setGeometry(rect());
}

TypingDotsAnimationView *SVKFFActivityIndicator::typingDotsAnimationView() const
{
    return m_typingDotsAnimationView;
}

} // namespace ck
