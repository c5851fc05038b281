#include "app/window/ScreenshotOnFirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace svk {

namespace {
// Lets pending layout and web content settle after the first paint before the picture is taken.
constexpr int kSettleMilliseconds = 1500;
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
    int status = 1;
    if (m_window && m_window->grab().save(m_path, "PNG")) {
        status = 0;
        std::fprintf(stdout, "screenshot saved to %s\n", qPrintable(m_path));
    } else {
        std::fprintf(stderr, "could not save a screenshot to %s\n", qPrintable(m_path));
    }
    QCoreApplication::exit(status);
}

} // namespace svk
