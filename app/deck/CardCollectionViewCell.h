#pragma once

#include <platform/ui/CollectionViewCell.h>

#include <QUrl>

class QResizeEvent;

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
// of use) loads its page again when it is shown. A cell given another page than the one it had
// (another card, or its first) shows only its background from that moment until the new page has
// loaded and been drawn, or its load has ended without it: it never shows the page of the card it
// had. Main thread.
class CardCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit CardCollectionViewCell(QWidget *parent = nullptr);

    virtual platform::web::WebView *webView() const = 0;
    // Loads `url` in the cell's web view: the carousel gives the cell its page.
    void loadPage(const QUrl &url);
    // Whether the cell shows its background in place of its web view (a new page is on its way).
    bool coversPage() const;

signals:
    // The cell's page finished loading (with the status of its document).
    void pageDidFinishLoad(platform::web::WebView *webView, int httpStatus);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Puts the cell's web view in place: inset from the cell's edges so that the cards stand
    // apart; its page is brought back when its process ends.
    void placeWebView(platform::web::WebView *webView);
    // For the web view's delegate: its load failed, or its page's process ended.
    void pageDidFail(platform::web::WebView &view);
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int DRAWN_QUESTION_INTERVAL_MS = 16;

    void setCoversPage(bool covers);
    // The page given has loaded: the cover goes once the page has been drawn.
    void uncoverOnceDrawn();
    void askWhetherDrawn(quint64 wait);

    QUrl m_page; // the page the carousel gave the cell last
    QWidget *m_cover = nullptr;
    quint64 m_drawWait = 0; // counts the waits for a page to be drawn; only the last one counts
};

} // namespace svk
