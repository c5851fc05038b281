#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWebEngineLoadingInfo;
class QWidget;

namespace platform::web {
class WebView;
}

namespace svk {

// The web pages a window shows, each with how far it has come: asked for, loading, loaded (or
// failed), and drawn on screen. A page counts as shown when its web view is visible and not
// clipped away inside the window (a card at the carousel's edge counts; one scrolled out of the
// carousel does not), or is kept hidden by its screen while its page loads (from the moment the
// page is asked for, before the engine tells of the load's start). A load that was stopped or
// refused before any page showed has not ended: the screen has its page still to load. A page is
// drawn once the engine has drawn two frames of it since the load ended, which it does only while
// the view is on screen, and the view has painted after the engine told so. Every web view made
// after this object is followed from its first load on. Main thread.
class ShownWebPages : public QObject {
    Q_OBJECT
public:
    explicit ShownWebPages(QWidget *window, QObject *parent = nullptr);

    // The addresses of the shown pages that have not yet loaded and been drawn; empty when every
    // shown page is on screen (or when the window shows none).
    QStringList waiting();
    // The shown pages whose load ended without the page: the address and what went wrong.
    QStringList failed() const;
    // Milliseconds since the last shown page was drawn (a long time when none was).
    qint64 sinceLastDrawn() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        QPointer<platform::web::WebView> view;
        QUrl address;            // the page asked for last
        quint64 loadStarted = 0; // the moment (on this object's clock) of the load's start
        quint64 loadEnded = 0;   // ... and of its end; 0 while it has not ended
        quint64 painted = 0;     // the view's last paint
        quint64 framesAsked = 0; // the load whose frames were last asked about
        bool asking = false;
        bool framesDrawn = false;
        quint64 framesSeen = 0; // the moment the engine told of the frames drawn since the load
        qint64 drawnAt = -1; // when the page was first found drawn (elapsed milliseconds)
        QString failure;
    };

    void follow(platform::web::WebView *view);
    void onLoadingChanged(platform::web::WebView *view, const QWebEngineLoadingInfo &info);
    bool isShown(const Page &page) const;
    bool isDrawn(Page &page);
    void askForFrames(Page &page);

    QPointer<QWidget> m_window;
    QElapsedTimer m_time;
    QHash<const platform::web::WebView *, Page> m_pages;
    quint64 m_clock = 0; // counts the loads' steps and the paints, so that their order is known
    qint64 m_lastDrawn = -1;
};

} // namespace svk
