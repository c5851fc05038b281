/*
 * Animates a row of dots that swell and darken one after another. runTypingAnimation() builds the
 * dots and their key times, scheduleFrame() keeps asking for repaints while there are dots, and
 * paintEvent() works out each dot's look from the clock alone. An empty m_dots is what marks the
 * animation as stopped.
 */
#include "ClaimKit/ui/kit/TypingDotsAnimationView.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/UiClock.h"
#include "platform/core/FatalError.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

namespace ck {

namespace {

using Dots = kit::TypingDots;

// The value of a keyframe track at `fraction` of its duration: linear between key times, the last
// value after the last key time.
double keyframeValue(const QVector<double> &keyTimes, const QVector<double> &values, double fraction)
{
    if (fraction <= keyTimes.first())
        return values.first();
    for (qsizetype i = 1; i < keyTimes.size(); ++i) {
        if (fraction <= keyTimes[i]) {
            const double span = keyTimes[i] - keyTimes[i - 1];
            // Two equal key times would divide by zero; the later value is taken instead.
            const double t = span > 0 ? (fraction - keyTimes[i - 1]) / span : 1;
            return values[i - 1] + (values[i] - values[i - 1]) * t;
        }
    }
    return values.last();
}

} // namespace

TypingDotsAnimationView::TypingDotsAnimationView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TypingDotsAnimationView::setupDots()
{
    // The three sizes are optionals dereferenced just below, so they must be set before a run
    // starts.
    if (!m_dotWidth || !m_dotHeight || !m_dotSpace)
        platform::fatalError(QStringLiteral("Typing dots need dotWidth, dotHeight and dotSpace from their nib"));
    const int width = int(*m_dotWidth);
    const int height = int(*m_dotHeight);
    const double space = *m_dotSpace;
    for (int i = 0; i < Dots::count; ++i) {
        Dot dot;
        // Dots 8 wide with a space of 4 start at 0, 12 and 24. One 8 high in a view 20 high has
        // its top at -4 + 10 = 6.
        dot.frame = QRectF(i * (width + space), height * -0.5 + rect().height() / 2.0, width, height);
        m_dots.append(dot);
    }
}

void TypingDotsAnimationView::runTypingAnimation(double duration, std::function<void()> completion)
{
    // A second run over running dots would stack three more on the same spots and halve the
    // rhythm; the dots start afresh instead.
    m_dots.clear();
    setupDots();
    const double total = Dots::totalDuration;
    const auto count = double(m_dots.size());
    // The total cancels out, leaving 0.9 / count: with three dots k is 0.3, so the colour peaks at
    // 0.3 and is back at 0.33, while the size has its keys at 0, 0.3, 0.66 and 1.
    const double k = (1.0 / total) * (total / count) * 0.9;
    for (qsizetype i = 0; i < m_dots.size(); ++i) {
        Dot &dot = m_dots[i];
        dot.fillColorKeyTimes = {0, k, 1.1 * k};
        dot.transformKeyTimes = {0, k, 2 * (1.1 * k), 1};
        // Spreads the dots evenly over the cycle: of three, each runs a third of a cycle behind
        // the one before.
        dot.beginTime = double(i) * (total / count);
        dot.cycleDuration = total;
        dot.animationKey = QStringLiteral("typingAnimation");
    }
    update();
    scheduleFrame();

    if (completion) {
        UiClock::current().after(duration, this, [this, completion = std::move(completion)] {
            // Clearing first lets the completion start a new run without having it wiped
            // afterwards. Without a completion the dots run until stopAnimating().
            stopAnimating();
            completion();
        });
    }
}

void TypingDotsAnimationView::stopAnimating()
{
    m_dots.clear();
    update();
}

void TypingDotsAnimationView::scheduleFrame()
{
    // One pending frame at a time: a restart joins the chain already waiting instead of doubling
    // the repaint rate.
    if (m_frameScheduled || m_dots.isEmpty())
        return;
    m_frameScheduled = true;
    UiClock::current().after(kit::Animation::frameInterval, this, [this] {
        m_frameScheduled = false;
        // After a stop the waiting callback still arrives; it finds no dots and ends the chain.
        if (m_dots.isEmpty())
            return;
        update();
        scheduleFrame();
    });
}

void TypingDotsAnimationView::paintEvent(QPaintEvent *)
{
    if (m_dots.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double now = UiClock::current().now();
    const QVector<double> greys{Dots::lightGreyLevel, Dots::darkGreyLevel, Dots::lightGreyLevel};
    const QVector<double> scales{1.0, Dots::scaleUp, Dots::scaleSettle, Dots::scaleDown};
    for (const Dot &dot : m_dots) {
        QColor fill = SVKFFColor::systemGrey(Dots::restingAlpha);
        double scale = 1.0;
        // Begin times are plain values on the clock's scale, so every dot is already mid-cycle.
        const double elapsed = now - dot.beginTime;
        if (elapsed >= 0 && dot.cycleDuration > 0) {
            // Above 1 the keyframes are over, and the dot rests in its plain look until its next
            // cycle.
            const double intoKeyframes = std::fmod(elapsed, dot.cycleDuration) / Dots::keyframeDuration;
            if (intoKeyframes <= 1.0) {
                const double grey = keyframeValue(dot.fillColorKeyTimes, greys, intoKeyframes);
                fill = SVKFFColor::systemGrey();
                fill.setRgbF(float(grey), float(grey), float(grey), 1.0f);
                scale = keyframeValue(dot.transformKeyTimes, scales, intoKeyframes);
            }
        }
        // Scaling about the centre keeps a growing dot in its place in the row.
        const QPointF centre = dot.frame.center();
        const QSizeF size = dot.frame.size() * scale;
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()));
    }
}

} // namespace ck
