#include "app/window/ShownWebPages.h"

#include <platform/webview/WebView.h>

#include <QApplication>
#include <QEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace svk {

namespace {
// Asked in the app's script world, apart from the page's own scripts: whether the engine has drawn
// two frames of the document since it was first asked. By the second frame the first, made after
// the load, has left the engine for the view. A page draws no frames while its view is hidden: the
// frames count from when it shows.
const QString kFramesScript = QStringLiteral(
    "(function () {"
    "  if (window.svkFramesAfterLoad === undefined) {"
    "    window.svkFramesAfterLoad = 0;"
    "    requestAnimationFrame(function () {"
    "      requestAnimationFrame(function () { window.svkFramesAfterLoad = 2; });"
    "    });"
    "  }"
    "  return window.svkFramesAfterLoad;"
    "})()");
}

ShownWebPages::ShownWebPages(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    m_time.start();
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *view = qobject_cast<platform::web::WebView *>(widget))
            follow(view);
    }
    // A web view made later is seen when its engine view is added to it, in its constructor.
    qApp->installEventFilter(this);
}

bool ShownWebPages::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // The view is still being made: it is followed on the next turn, before any page it asks
        // for can have answered.
        if (auto *view = qobject_cast<platform::web::WebView *>(watched); view && !m_pages.contains(view)) {
            QMetaObject::invokeMethod(
                this, [this, view = QPointer<platform::web::WebView>(view)] { if (view) follow(view); }, Qt::QueuedConnection);
        }
    } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        for (QObject *object = watched; object; object = object->parent()) {
            if (auto *view = qobject_cast<platform::web::WebView *>(object)) {
                if (auto page = m_pages.find(view); page != m_pages.end())
                    page->painted = ++m_clock;
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ShownWebPages::follow(platform::web::WebView *view)
{
    if (m_pages.contains(view) || !view->engineView() || !view->engineView()->page())
        return;
    Page page;
    page.view = view;
    // A view made before this object may have loaded already; what it shows is drawn with its
    // next paint.
    if (view->isLoading()) {
        page.loadStarted = ++m_clock;
    } else if (view->httpStatus() > 0) {
        page.loadStarted = ++m_clock;
        page.loadEnded = ++m_clock;
    }
    m_pages.insert(view, page);
    connect(view->engineView()->page(), &QWebEnginePage::loadingChanged, this,
            [this, view](const QWebEngineLoadingInfo &info) { onLoadingChanged(view, info); });
    connect(view, &QObject::destroyed, this, [this, view] { m_pages.remove(view); });
}

void ShownWebPages::onLoadingChanged(platform::web::WebView *view, const QWebEngineLoadingInfo &info)
{
    const auto found = m_pages.find(view);
    if (found == m_pages.end())
        return;
    Page &page = *found;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        page.address = info.url();
        page.loadStarted = ++m_clock;
        page.loadEnded = 0;
        page.framesDrawn = false;
        page.drawnAt = -1;
        page.failure.clear();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        page.loadEnded = ++m_clock;
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A load that was stopped or refused before any page showed leaves the view empty: its
        // screen has still to load its page (a login screen first makes sure of its host).
        if (!view->engineView() || view->engineView()->url().isEmpty())
            return;
        page.loadEnded = ++m_clock;
        if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
            return;
        // A 4xx or 5xx answer shows the server's page; a navigation the view refused leaves the
        // page it had (and its address) in place, which is no failure.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            page.failure = QStringLiteral("HTTP status %1").arg(info.errorCode());
        else if (info.url() == view->engineView()->url())
            page.failure = info.errorString();
        return;
    }
}

bool ShownWebPages::isShown(const Page &page) const
{
    const platform::web::WebView *view = page.view;
    if (!m_window || !view || view->window() != m_window || !view->parentWidget() || !view->parentWidget()->isVisible())
        return false;
    // A screen may keep its web view hidden until the page has loaded: its page is on the way, from
    // the moment it is asked for.
    const bool onTheWay = (page.loadStarted > 0 && page.loadEnded == 0)
                          || (page.loadStarted == 0 && !view->pendingLoadUrl().isEmpty());
    if (!view->isVisible() && !(view->isHidden() && onTheWay))
        return false;
    // The view's rectangle as far as its parents let it show (a carousel clips its cells).
    QRect shown = view->rect();
    for (const QWidget *widget = view; widget != m_window; widget = widget->parentWidget()) {
        shown = shown.translated(widget->pos()) & widget->parentWidget()->rect();
        if (shown.isEmpty())
            return false;
    }
    return true;
}

void ShownWebPages::askForFrames(Page &page)
{
    if (page.asking || !page.view)
        return;
    page.asking = true;
    page.framesAsked = page.loadEnded;
    const platform::web::WebView *key = page.view;
    const quint64 load = page.loadEnded;
    page.view->evaluateAppScript(kFramesScript, [self = QPointer<ShownWebPages>(this), key, load](const QVariant &frames) {
        if (!self)
            return;
        const auto found = self->m_pages.find(key);
        if (found == self->m_pages.end())
            return;
        found->asking = false;
        if (found->loadEnded != load || frames.toInt() != 2)
            return;
        found->framesDrawn = true;
        found->framesSeen = ++self->m_clock;
        // The view paints what the engine handed it; a page that draws nothing more would give it
        // no cause to.
        if (found->view) {
            for (QWidget *widget : found->view->findChildren<QWidget *>())
                widget->update();
        }
    });
}

bool ShownWebPages::isDrawn(Page &page)
{
    if (page.loadEnded == 0)
        return false;
    // The message of a page whose process has ended for good is the window's own widgets.
    if (page.view->showsEndedPageMessage())
        return true;
    // A paint of the view tells nothing by itself: it shows what the engine has handed over so far,
    // which after a load can still be the page before it, or nothing at all in a view that was
    // hidden while its page loaded (a hidden page is drawn only once it shows, however long the
    // engine then takes). The engine's frames since the load tell, and a paint after them shows.
    if (page.framesAsked != page.loadEnded || !page.framesDrawn) {
        askForFrames(page);
        return false;
    }
    return page.painted > page.framesSeen;
}

QStringList ShownWebPages::waiting()
{
    QStringList addresses;
    for (Page &page : m_pages) {
        if (!isShown(page))
            continue;
        // A view that was never asked for a page shows nothing to wait for.
        QUrl address = page.view->url();
        if (address.isEmpty())
            address = page.address;
        if (address.isEmpty())
            address = page.view->pendingLoadUrl();
        if (page.loadStarted == 0 && address.isEmpty())
            continue;
        if (!isDrawn(page)) {
            addresses.append(address.toString());
            continue;
        }
        if (page.drawnAt < 0) {
            page.drawnAt = m_time.elapsed();
            m_lastDrawn = std::max(m_lastDrawn, page.drawnAt);
        }
    }
    addresses.sort();
    return addresses;
}

QStringList ShownWebPages::failed() const
{
    QStringList failures;
    for (const Page &page : m_pages) {
        if (!page.failure.isEmpty() && page.loadEnded > 0 && isShown(page))
            failures.append(page.view->url().toString() + QStringLiteral(" (") + page.failure + QLatin1Char(')'));
    }
    failures.sort();
    return failures;
}

qint64 ShownWebPages::sinceLastDrawn() const
{
    return m_lastDrawn < 0 ? std::numeric_limits<qint64>::max() : m_time.elapsed() - m_lastDrawn;
}

} // namespace svk
