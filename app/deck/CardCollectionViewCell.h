#pragma once

#include <platform/ui/CollectionViewCell.h>

#include <QUrl>

namespace platform::web {
class WebView;
}

namespace svk {

// The common base of the carousel's cells: a cell that shows one card page in a web view, on the
// cards' background colour. When the engine reports that the page's process ended, the web view
// loads the page again by itself, once for each page the carousel gives the cell: should the new
// process end too, it shows the message of a page that is gone, with "Prøv igjen", until the
// customer retries or the carousel gives the cell a page again (a page that takes its process down
// is not loaded round and round). A cell that is not shown (the carousel covered, or the cell out
// of use) loads its page again when it is shown. Main thread.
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
    // Puts the cell's web view in place: inset from the cell's edges so that the cards stand
    // apart; its page is brought back when its process ends.
    void placeWebView(platform::web::WebView *webView);
};

} // namespace svk
