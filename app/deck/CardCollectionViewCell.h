#pragma once

#include <platform/ui/CollectionViewCell.h>

#include <QUrl>

namespace platform::web {
class WebView;
}

namespace svk {

// The common base of the carousel's cells: a cell that shows one card page in a web view, on the
// cards' background colour. When the engine reports that the page's process ended, the cell loads
// its page again by itself, once: should the new process end too, the page stays gone until the
// carousel gives the cell a page again (a page that takes its process down is not loaded round and
// round). A cell that is not shown (the carousel covered, or the cell out of use) gets its page
// when the carousel shows it again. Main thread.
class CardCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit CardCollectionViewCell(QWidget *parent = nullptr);

    virtual platform::web::WebView *webView() const = 0;
    // Loads `url` in the cell's web view: the carousel gives the cell its page.
    void loadPage(const QUrl &url);

signals:
    // The cell's page finished loading (with the status of its document).
    void pageDidFinishLoad(platform::web::WebView *webView, int httpStatus);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Puts the cell's web view in place: inset from the cell's edges so that the cards stand apart.
    void placeWebView(QWidget *webView);
    // For the web view's delegate: its page failed to load, or its page's process ended.
    void pageDidFail(platform::web::WebView &view);

private:
    QUrl m_page;
    // Whether the end of the page's process is still to be answered with a load of the page.
    bool m_loadsPageAgain = false;
};

} // namespace svk
