#include "ClaimKit/ui/kit/SVKFFActivityIndicator.h"

#include "ClaimKit/ui/kit/EdgePinning.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/NibLoadableView.h"
#include "platform/ui/NibRegistry.h"
#include "ClaimKit/ui/kit/TypingDotsAnimationView.h"
#include "ClaimKit/ui/kit/ViewAnimation.h"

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
    const qreal width = kit::TypingDots::count * kit::TypingDots::dotWidth
                        + (kit::TypingDots::count - 1) * kit::TypingDots::dotSpace;
    dots->setFixedSize(int(std::ceil(width)), int(2 * kit::TypingDots::dotHeight));
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dots, 0, Qt::AlignCenter);
    return root;
}

const bool activityIndicatorNib = (platform::NibRegistry::registerNib(QStringLiteral("SVKFFActivityIndicator"), makeActivityIndicatorNib), true);

} // namespace

SVKFFActivityIndicator::SVKFFActivityIndicator(QWidget *parent)
    : SVKFFActivityIndicator(QRect(0, 0, 0, 0), parent)
{
}

SVKFFActivityIndicator::SVKFFActivityIndicator(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(QRect(frame.topLeft(), kit::ActivityIndicator::size.toSize()));
    setFixedSize(kit::ActivityIndicator::size.toSize());
    xibSetup();
}

void SVKFFActivityIndicator::xibSetup()
{
    m_view = NibLoadableView::loadViewFromNib(this);
    m_view->setParent(this);
    m_view->setGeometry(rect());
    pinToEdges(m_view);
    m_typingDotsAnimationView = m_view->findChild<TypingDotsAnimationView *>(QStringLiteral("typingDotsAnimationView"));
}

TypingDotsAnimationView *SVKFFActivityIndicator::typingDotsAnimationView() const
{
    return m_typingDotsAnimationView;
}

void SVKFFActivityIndicator::startAnimating()
{
    if (m_isAnimating)
        return;
    setAlpha(this, 0);
    setVisible(true);
    if (m_typingDotsAnimationView)
        m_typingDotsAnimationView->runTypingAnimation(std::numeric_limits<double>::infinity());
    m_isAnimating = true;
    animateAlpha(this, 1, kit::ActivityIndicator::fadeDuration);
}

void SVKFFActivityIndicator::stopAnimating()
{
    if (!m_isAnimating)
        return;
    QPointer<SVKFFActivityIndicator> self(this);
    animateAlpha(this, 0, kit::ActivityIndicator::fadeDuration, [self](bool) {
        if (!self)
            return;
        if (self->m_typingDotsAnimationView)
            self->m_typingDotsAnimationView->stopAnimating();
        self->m_isAnimating = false;
        self->setVisible(false);
    });
}

} // namespace ck
