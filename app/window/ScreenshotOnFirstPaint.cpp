#include "app/window/ScreenshotOnFirstPaint.h"

#include "app/window/ShownWebPages.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace svk {

namespace {
// Lets pending layout settle after the first paint before the picture is taken.
constexpr int kSettleMilliseconds = 1500;
constexpr int kPollMilliseconds = 100;
constexpr int kLongestWaitMilliseconds = 20000;
// A page that has not loaded by then is taken as it shows, and named on standard error.
constexpr int kLongestPageWaitMilliseconds = 30000;
// After its load a page shows what the app writes into its storage, when it next looks.
constexpr int kPageSettleMilliseconds = 1000;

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
    , m_pages(new ShownWebPages(window, this))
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
        m_sinceFirstPaint.start();
        QTimer::singleShot(kSettleMilliseconds, this, &ScreenshotOnFirstPaint::capture);
    }
    return QObject::eventFilter(watched, event);
}

bool ScreenshotOnFirstPaint::waitsOn()
{
    const qint64 waited = m_sinceFirstPaint.elapsed();
    if (readyTest() && !readyTest()() && waited < kLongestWaitMilliseconds)
        return true;
    if (waited >= kLongestPageWaitMilliseconds)
        return false;
    return !m_pages->waiting().isEmpty() || m_pages->sinceLastDrawn() < kPageSettleMilliseconds;
}

void ScreenshotOnFirstPaint::capture()
{
    if (waitsOn()) {
        QTimer::singleShot(kPollMilliseconds, this, &ScreenshotOnFirstPaint::capture);
        return;
    }
    for (const QString &page : m_pages->waiting())
        std::fprintf(stderr, "screenshot: the page %s did not load within %d s; taken as it shows\n", qPrintable(page),
                     kLongestPageWaitMilliseconds / 1000);
    for (const QString &page : m_pages->failed())
        std::fprintf(stderr, "screenshot: the page %s did not load; taken as it shows\n", qPrintable(page));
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
