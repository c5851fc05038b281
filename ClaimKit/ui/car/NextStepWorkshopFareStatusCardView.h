#pragma once

#include "ClaimKit/car/CarCardData.h"
#include "ClaimKit/ui/chat/GenericMessageContentView.h"

#include <QPointer>

#include <memory>

namespace ck {

class NextStepWorkshopFareDetailView;
class StatusCardNextStepView;

// The status card that ends a car claim's chat: the car and product, the claim number, the
// workshop the car goes to and, when ordered, the rental car. Its content is car card data with
// the next-step card's values (CarCardData::nextStepCard); it measures 321
// points, or, for a claim without a workshop order, the height of the lines it shows. Main
// thread only.
class NextStepWorkshopFareStatusCardView : public GenericMessageContentView {
    Q_OBJECT
public:
    using DataSource = std::shared_ptr<const NextStepWorkshopFareStatusCardViewDataSource>;

    explicit NextStepWorkshopFareStatusCardView(QWidget *parent = nullptr);

    StatusCardNextStepView *nextStepView() const { return m_nextStepView; }
    NextStepWorkshopFareDetailView *nextStepDetailView() const { return m_nextStepDetailView; }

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

    QPointer<StatusCardNextStepView> m_nextStepView;
    QPointer<NextStepWorkshopFareDetailView> m_nextStepDetailView;
    DataSource m_dataSource;
};

} // namespace ck
