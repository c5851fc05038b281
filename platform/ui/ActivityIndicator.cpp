#include "platform/ui/ActivityIndicator.h"

#include <QPainter>

#include <cmath>

namespace platform {

namespace {
constexpr int kSpokes = 12;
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
    QWidget::setVisible(false);
}

void ActivityIndicator::startAnimating()
{
    if (isAnimating())
        return;
    m_timer.start();
    show();
}

void ActivityIndicator::stopAnimating()
{
    if (!isAnimating())
        return;
    m_timer.stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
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
        color.setAlphaF(isAnimating() ? 1.0f - 0.7f * age / kSpokes : 0.3f);
        painter.setPen(QPen(color, std::max<qreal>(1.5, side / 10), Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * M_PI * i / kSpokes;
        painter.drawLine(QPointF(inner * std::sin(angle), -inner * std::cos(angle)),
                         QPointF(outer * 0.9 * std::sin(angle), -outer * 0.9 * std::cos(angle)));
    }
}

} // namespace platform
