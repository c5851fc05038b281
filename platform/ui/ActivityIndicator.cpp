/*
 * Draws and runs a spinner whose motion comes either from a timer that advances the spokes or from
 * a supplied view with its own start and stop callback. startAnimating sets m_animating, and the
 * flag stays set through the disappear transition until finishStopping clears it, so a start
 * during that transition has no effect. The timer runs only while there is no animation view, and
 * setAnimationView hands a running animation over from one look to the other.
 */
#include "platform/ui/ActivityIndicator.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

namespace {
constexpr int kSpokes = 12;
// 1000 / 12 gives 83 ms a step, so a full turn takes 996 ms, about a second.
constexpr int kStepMs = 1000 / kSpokes;
} // namespace

ActivityIndicator::ActivityIndicator(QWidget *parent)
    : QWidget(parent)
    , m_color(0x8e, 0x8e, 0x93)
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly, so that showing the parent does not bring up an indicator that has not
    // been started.
    QWidget::setVisible(false);
}

void ActivityIndicator::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    if (m_appear)
        m_appear();
    show();
    if (m_animationView) {
        if (m_animate)
            m_animate(true);
    } else {
        m_timer.start();
    }
}

void ActivityIndicator::stopAnimating()
{
    if (!m_animating)
        return;
    if (!m_disappear) {
        finishStopping();
        return;
    }
    // The transition may call back after the indicator has been deleted; the guarded pointer turns
    // that call into nothing.
    QPointer<ActivityIndicator> self(this);
    m_disappear([self] {
        if (self)
            self->finishStopping();
    });
}

void ActivityIndicator::finishStopping()
{
    // A second stop during the transition starts another one, so this can be called twice; the
    // later call finds the flag cleared and returns.
    if (!m_animating)
        return;
    m_timer.stop();
    if (m_animationView && m_animate)
        m_animate(false);
    m_animating = false;
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicator::setAnimationView(QWidget *view, std::function<void(bool running)> animate)
{
    delete m_animationView;
    m_animationView = view;
    m_animate = std::move(animate);
    m_timer.stop();
    // Without a view the spokes return, and the timer resumes if the indicator is in the middle of
    // animating.
    if (!view) {
        if (m_animating)
            m_timer.start();
        update();
        return;
    }
    auto *fill = qobject_cast<QVBoxLayout *>(layout());
    if (!fill) {
        fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    view->setParent(this);
    fill->addWidget(view);
    if (m_animating && m_animate)
        m_animate(true);
    update();
}

void ActivityIndicator::setTransitions(std::function<void()> appear, Disappear disappear)
{
    m_appear = std::move(appear);
    m_disappear = std::move(disappear);
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While it animates only the flag changes; finishStopping applies it later.
    if (!isAnimating())
        setVisible(!hides);
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const { return {20, 20}; }

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    if (m_animationView)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the brightest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor color = m_color;
        // With m_step 3, spoke 3 has age 0 and alpha 1, spoke 2 has age 1, and spoke 4, next in
        // turn, has age 11 and alpha of about 0.36. A stopped indicator draws the spokes evenly at
        // 0.3.
        color.setAlphaF(isAnimating() ? 1.0f - 0.7f * age / kSpokes : 0.3f);
        painter.setPen(QPen(color, std::max<qreal>(1.5, side / 10), Qt::SolidLine, Qt::RoundCap));
        // Angles run clockwise from the top, since y grows downwards: spoke 0 points up and spoke
        // 3 points right.
        const qreal angle = 2 * M_PI * i / kSpokes;
        painter.drawLine(QPointF(inner * std::sin(angle), -inner * std::cos(angle)),
                         QPointF(outer * 0.9 * std::sin(angle), -outer * 0.9 * std::cos(angle)));
    }
}

} // namespace platform
