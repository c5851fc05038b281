#pragma once

#include <platform/ui/CollectionViewCell.h>

namespace platform::web {
class WebView;
}

namespace svk {

// The common base of the carousel's cells: a cell that shows one card page in a web view, on the
// cards' background colour.
class CardCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit CardCollectionViewCell(QWidget *parent = nullptr);

    virtual platform::web::WebView *webView() const = 0;

signals:
    // The cell's page finished loading (with the status of its document).
    void pageDidFinishLoad(platform::web::WebView *webView, int httpStatus);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Puts the cell's web view in place: inset from the cell's edges so that the cards stand apart.
    void placeWebView(QWidget *webView);
};

} // namespace svk
