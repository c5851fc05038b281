#include "app/window/ScreenshotOnFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace svk {

namespace {
// Lets pending layout and web content settle after the first paint before the picture is taken.
constexpr int kSettleMilliseconds = 1500;
constexpr int kPollMilliseconds = 100;
constexpr int kLongestWaitMilliseconds = 20000;

std::function<bool()> &readyTest()
{
    static std::function<bool()> test;
    return test;
}
}

void ScreenshotOnFirstPaint::setReadyTest(std::function<bool()> ready)
{
    readyTest() = std::move(ready);
}

ScreenshotOnFirstPaint::ScreenshotOnFirstPaint(QWidget *window, QString path, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_path(std::move(path))
{
    // The window itself may never paint: an opaque screen that covers it paints instead. Any
    // paint inside the window counts.
    qApp->installEventFilter(this);
}

bool ScreenshotOnFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_scheduled && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        m_scheduled = true;
        QTimer::singleShot(kSettleMilliseconds, this, &ScreenshotOnFirstPaint::capture);
    }
    return QObject::eventFilter(watched, event);
}

void ScreenshotOnFirstPaint::capture()
{
    if (readyTest() && !readyTest()() && m_waited < kLongestWaitMilliseconds) {
        m_waited += kPollMilliseconds;
        QTimer::singleShot(kPollMilliseconds, this, &ScreenshotOnFirstPaint::capture);
        return;
    }
    int status = 1;
    QPixmap picture;
    if (m_window) {
        picture = m_window->grab();
        // Alerts are windows of their own over the main window: they are put into the picture
        // where a phone shows them, in the middle, over a dimmed screen.
        QPainter painter(&picture);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget == m_window || !widget->isVisible() || !widget->parentWidget()
                || widget->parentWidget()->window() != m_window)
                continue;
            painter.fillRect(picture.rect(), QColor(0, 0, 0, 80));
            const QPixmap dialog = widget->grab();
            QRect place(QPoint(), dialog.size() / dialog.devicePixelRatio());
            place.moveCenter(QRect(QPoint(), m_window->size()).center());
            painter.drawPixmap(place, dialog);
        }
    }
    if (m_window && picture.save(m_path, "PNG")) {
        status = 0;
        std::fprintf(stdout, "screenshot saved to %s\n", qPrintable(m_path));
    } else {
        std::fprintf(stderr, "could not save a screenshot to %s\n", qPrintable(m_path));
    }
    QCoreApplication::exit(status);
}

} // namespace svk
