#pragma once

#include "ClaimKit/travel/TravelCardData.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"
#include "platform/ui/Label.h"

#include <QPointer>

#include <memory>

namespace ck {

// The status card that ends a travel claim's chat: the amount paid and the handling time of an
// approved claim, or the claim number of a registered one. Its content is travel card data with
// the summary card's values (TravelCardData::summaryCard); it always measures 500
// points. Main thread only.
class TravelInsuranceSummaryCardView : public GenericMessageContentView {
    Q_OBJECT
public:
    using DataSource = std::shared_ptr<const TravelInsuranceSummaryCardDataSource>;

    explicit TravelInsuranceSummaryCardView(QWidget *parent = nullptr);

    QWidget *rejectedClaimView() const { return m_rejectedClaimView; }
    QWidget *acceptedClaimView() const { return m_acceptedClaimView; }
    platform::Label *paymentValueLabel() const { return m_paymentValueLabel; }
    platform::Label *processingTimeLabel() const { return m_processingTimeLabel; }
    platform::Label *caseNumberLabel() const { return m_caseNumberLabel; }

    const DataSource &dataSource() const { return m_dataSource; }
    // Stores the values and shows them; a null one changes nothing on screen.
    void setDataSource(DataSource dataSource);

    // Shows the content's values. Content of another kind hides the card; the card reports that
    // it has finished either way, so the chat never waits on a card that has nothing to show.
    void configure(const ChatEventPtr &event, const EmbedableContentPtr &content, bool animated) override;
    qreal calculatedHeight(const ChatEventPtr &event, const EmbedableContentPtr &content, qreal constrainedWidth) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<QWidget> m_rejectedClaimView;
    QPointer<QWidget> m_acceptedClaimView;
    QPointer<platform::Label> m_paymentValueLabel;
    QPointer<platform::Label> m_processingTimeLabel;
    QPointer<platform::Label> m_caseNumberLabel;
    DataSource m_dataSource;
};

} // namespace ck
