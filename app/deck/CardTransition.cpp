#include "app/deck/CardTransition.h"

#include "app/deck/CardCollectionViewController.h"
#include "app/deck/CardCollectionWebViewCell.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace svk {

namespace {
// The BankID login screen is built apart from the card screens; it is known by its class name.
bool isBankIdScreen(const platform::ViewController *controller)
{
    return controller && QByteArray(controller->metaObject()->className()).endsWith("BankIdViewController");
}
} // namespace

// Paints the two screens' pictures over the navigation's content while the transition runs. It
// paints every pixel, on what shows behind the screens, so nothing under it is drawn; the mouse
// passes through it to the screen that comes.
class CardTransition::Overlay : public QWidget {
public:
    explicit Overlay(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QPixmap from, to, cell;
    QRect cellRect; // in the overlay's coordinates
    bool cellOnTo = false;
    double progress = 0;
    double scale = 1;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        auto drawCell = [&](double opacity) {
            if (cell.isNull())
                return;
            painter.setOpacity(opacity);
            const QSizeF size = QSizeF(cellRect.size()) * scale;
            QRectF target(QPointF(), size);
            target.moveCenter(QRectF(cellRect).center());
            painter.drawPixmap(target, cell, QRectF(cell.rect()));
        };
        painter.setOpacity(1 - progress);
        painter.drawPixmap(0, 0, from);
        if (!cellOnTo)
            drawCell(1 - progress);
        painter.setOpacity(progress);
        painter.drawPixmap(0, 0, to);
        if (cellOnTo)
            drawCell(progress);
    }
};

void CardTransition::install(platform::NavigationController *navigation)
{
    navigation->setTransitionProvider([](bool, platform::ViewController *from, platform::ViewController *to) {
        return forTransition(from, to);
    });
}

std::unique_ptr<platform::NavigationTransition> CardTransition::forTransition(platform::ViewController *from,
                                                                              platform::ViewController *to)
{
    if (isBankIdScreen(from) || isBankIdScreen(to))
        return nullptr;
    if (auto *carousel = qobject_cast<CardCollectionViewController *>(to); carousel && !carousel->selectedCardCell())
        return nullptr;
    return std::make_unique<CardTransition>(from, to);
}

double CardTransition::transitionDuration(const platform::ViewController *to)
{
    return qobject_cast<const CardCollectionViewController *>(to) ? RETURN_DURATION : DURATION;
}

CardTransition::CardTransition(platform::ViewController *from, platform::ViewController *to)
    : m_from(from)
    , m_to(to)
{
    m_toCarousel = qobject_cast<CardCollectionViewController *>(to) != nullptr;
    m_fromCarousel = qobject_cast<CardCollectionViewController *>(from) != nullptr;
    m_carousel = m_toCarousel ? qobject_cast<CardCollectionViewController *>(to)
                              : qobject_cast<CardCollectionViewController *>(from);
}

CardTransition::~CardTransition()
{
    finish();
}

double CardTransition::duration() const
{
    return transitionDuration(m_to);
}

double CardTransition::springProgress(double elapsed, double duration)
{
    static_assert(SPRING_DAMPING_RATIO == 1.0, "the spring below is the critically damped one");
    if (elapsed <= 0)
        return 0;
    if (elapsed >= 1 || duration <= 0)
        return 1;
    // The spring is stiff enough to come within a thousandth of the way by the end of the
    // duration: (1 + s) e^-s = 0.001 for s = omega * duration.
    constexpr double settled = 9.2335;
    const double omega = settled / duration;
    const double t = elapsed * duration;
    // Critically damped, from rest at 0 with the initial velocity v0 towards 1:
    // x(t) = 1 - (1 + (omega - v0) t) e^(-omega t).
    const double progress = 1 - (1 + (omega - SPRING_INITIAL_VELOCITY) * t) * std::exp(-omega * t);
    return std::clamp(progress, 0.0, 1.0);
}

double CardTransition::cellScale(double elapsed) const
{
    const double progress = springProgress(elapsed, duration());
    if (m_toCarousel)
        return ZOOM + (1 - ZOOM) * progress;
    if (m_fromCarousel)
        return 1 + (ZOOM - 1) * progress;
    return 1;
}

void CardTransition::prepare(QWidget *container, QWidget *fromView, QWidget *toView)
{
    m_fromView = fromView;
    m_toView = toView;
    auto *overlay = new Overlay(container);
    overlay->setGeometry(container->rect());
    if (fromView)
        overlay->from = fromView->grab();
    if (toView)
        overlay->to = toView->grab();
    overlay->cellOnTo = m_toCarousel;
    if ((m_toCarousel || m_fromCarousel) && m_carousel && m_carousel->selectedCardCell()) {
        QWidget *cell = m_carousel->selectedCardCell();
        QWidget *carouselView = m_toCarousel ? toView : fromView;
        if (cell->isVisible() && carouselView && carouselView->isAncestorOf(cell)) {
            overlay->cell = cell->grab();
            overlay->cellRect = QRect(cell->mapTo(container, QPoint()), cell->size());
            // The card is drawn once, zoomed: the carousel's picture keeps only what lies around it,
            // the cell's place filled with what shows behind the cells.
            QPixmap &carouselPicture = m_toCarousel ? overlay->to : overlay->from;
            QPainter painter(&carouselPicture);
            painter.fillRect(QRect(cell->mapTo(carouselView, QPoint()), cell->size()),
                             cell->parentWidget()->palette().color(QPalette::Window));
        }
    }
    // The pictures stand in for the screens until the end. The screen that comes stays live under
    // them (it lies above the leaving one), so that a tap lands where its picture shows it: a card
    // tapped while the carousel comes back opens.
    if (fromView)
        fromView->hide();
    overlay->show();
    overlay->raise();
    m_overlay = overlay;
}

void CardTransition::step(double elapsed)
{
    if (auto *overlay = static_cast<Overlay *>(m_overlay.data())) {
        overlay->progress = springProgress(elapsed, duration());
        overlay->scale = cellScale(elapsed);
        overlay->update();
    }
}

void CardTransition::finish()
{
    if (m_overlay)
        delete m_overlay.data();
    if (m_toView)
        m_toView->show();
    // The leaving view is hidden by the navigation once the transition has ended.
    m_fromView = nullptr;
    m_toView = nullptr;
}

} // namespace svk
