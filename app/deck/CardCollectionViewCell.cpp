#include "app/deck/CardCollectionViewCell.h"

#include "app/shell/Constants.h"

#include <platform/webview/WebView.h>

#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace svk {

CardCollectionViewCell::CardCollectionViewCell(QWidget *parent)
    : platform::CollectionViewCell(parent)
    , m_cover(new QWidget(this))
{
    m_cover->setObjectName(QStringLiteral("cardPageCover"));
    m_cover->setAutoFillBackground(true);
    QPalette palette = m_cover->palette();
    palette.setColor(QPalette::Window, Constants::Colors::CARD_BACKGROUND);
    m_cover->setPalette(palette);
    // Taps and drags reach the page under it as before: a tap on the card opens it.
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cover->hide();
    connect(this, &CardCollectionViewCell::pageDidFinishLoad, this, &CardCollectionViewCell::uncoverOnceDrawn);
}

void CardCollectionViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Constants::Colors::CARD_BACKGROUND);
}

void CardCollectionViewCell::placeWebView(platform::web::WebView *webView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 24);
    layout->addWidget(webView);
    // The deck's pages all share one process, so every cell on screen hears of its end at once,
    // and each brings its own page back.
    webView->setLoadsEndedPageAgain(QString::fromUtf8(Constants::EndedPage::MESSAGE),
                                    QString::fromUtf8(Constants::EndedPage::RETRY));
}

void CardCollectionViewCell::loadPage(const QUrl &url)
{
    // The engine goes on showing the page it has until the new one comes, which may take a while:
    // a page the cell showed for another card is covered at once. The same page given again (each
    // reload of the carousel) stays in view while it loads again.
    if (url != m_page) {
        ++m_drawWait;
        setCoversPage(true);
    }
    m_page = url;
    webView()->loadRequest(url);
}

void CardCollectionViewCell::uncoverOnceDrawn()
{
    if (!coversPage())
        return;
    // The engine shows the page it had until the new one has drawn a frame, which may come after the
    // load has finished. The page's frames run once it draws: the third one after the load comes
    // once the first has been drawn in the view.
    const quint64 wait = ++m_drawWait;
    webView()->evaluateAppScript(QStringLiteral(
        "window.svkCellDrawn = false;"
        "requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => { window.svkCellDrawn = true; })));"
        "true"));
    askWhetherDrawn(wait);
}

void CardCollectionViewCell::askWhetherDrawn(quint64 wait)
{
    const QPointer<CardCollectionViewCell> self(this);
    webView()->evaluateAppScript(QStringLiteral("window.svkCellDrawn === true"), [self, wait](const QVariant &drawn) {
        // Another page given meanwhile, or another load finished: that one's wait decides. No
        // answer: the page went away, and its next load, or the end of its process, decides.
        if (!self || wait != self->m_drawWait || !self->coversPage() || !drawn.isValid())
            return;
        if (drawn.toBool()) {
            self->setCoversPage(false);
            return;
        }
        QTimer::singleShot(DRAWN_QUESTION_INTERVAL_MS, self, [self, wait] {
            if (self)
                self->askWhetherDrawn(wait);
        });
    });
}

bool CardCollectionViewCell::coversPage() const
{
    return !m_cover->isHidden();
}

void CardCollectionViewCell::pageDidFail(platform::web::WebView &view)
{
    // A failed load shows the engine's page for the address asked for, and the message of a page
    // whose process ended for good has its button to press; a page whose process ended and that
    // loads again by itself stays covered until it comes.
    if (!view.pageProcessEnded() || view.showsEndedPageMessage())
        setCoversPage(false);
}

void CardCollectionViewCell::resizeEvent(QResizeEvent *event)
{
    platform::CollectionViewCell::resizeEvent(event);
    m_cover->setGeometry(rect());
}

void CardCollectionViewCell::setCoversPage(bool covers)
{
    if (covers == coversPage())
        return;
    if (covers) {
        m_cover->setGeometry(rect());
        m_cover->raise();
    }
    m_cover->setVisible(covers);
}

} // namespace svk
