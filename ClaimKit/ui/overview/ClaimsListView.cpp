/*
 * Shows a header sentence with the claim count and, below it, one row per presenter. configure()
 * discards the old rows and builds new ones, so row pointers from rows() must not be kept across a
 * call. The header and its margins collapse when there are no claims and return when there are
 * some.
 */
#include "ClaimKit/ui/overview/ClaimsListView.h"

#include "ClaimKit/ui/overview/CardStyle.h"
#include "ClaimKit/ui/overview/ClaimStatusView.h"
#include "ClaimKit/ui/overview/OverviewMetrics.h"

namespace ck {

using Metrics = kit::ClaimsList;

ClaimsListView::ClaimsListView(QWidget *parent)
    : QWidget(parent), m_claimsList(new QVBoxLayout), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("claimsListView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_claimsHeaderLabel = cardstyle::label(this, QStringLiteral("claimsHeaderLabel"), SVKFFFont::Regular, Metrics::headerSize);
    m_layout->addWidget(m_claimsHeaderLabel);
    m_claimsList->setContentsMargins(0, 0, 0, 0);
    m_claimsList->setSpacing(Metrics::rowSpacing);
    m_layout->addLayout(m_claimsList);
}

// Chooses between singular and plural: 1 gives the fixed sentence with "en", 3 gives "Du har 3
// pågående saker ...". configure() handles zero itself and does not ask for a text then.
QString ClaimsListView::headerLabelText(int count)
{
    if (count < 2)
        return QStringLiteral("Du har en pågående sak med denne forsikringen");
    return QStringLiteral("Du har %1 pågående saker med denne forsikringen").arg(count);
}

void ClaimsListView::configure(const Presenters &presenters)
{
    clearClaimsList();
    if (presenters.empty()) {
        // An empty header takes no room.
        m_claimsHeaderLabel->setText(QString());
        m_claimsHeaderLabel->hide();
        m_layout->setContentsMargins(0, 0, 0, 0);
        return;
    }
    // The header's room comes back for a card that has claims again.
    m_claimsHeaderLabel->setText(headerLabelText(int(presenters.size())));
    m_claimsHeaderLabel->show();
    m_layout->setContentsMargins(0, Metrics::headerTop, 0, 0);
    m_layout->setSpacing(Metrics::headerBottom);
    for (const auto &presenter : presenters) {
        auto *row = new ClaimStatusView(this);
        row->claimIndex()->setText(presenter->claimIndex());
        row->claimNumberLabel()->setText(presenter->claimNumber());
        // A missing date leaves its label blank but in place, whereas a missing description hides
        // its label.
        row->reportedAtDateLabel()->setText(presenter->reportedAtDate().value_or(QString()));
        row->incidentDescriptionLabel()->setText(presenter->claimDescription().value_or(QString()));
        row->incidentDescriptionLabel()->setVisible(presenter->claimDescription().has_value());
        m_claimsList->addWidget(row);
    }
}

void ClaimsListView::clearClaimsList()
{
    // takeAt() hands over the layout item but not the widget in it, so both have to be disposed
    // of.
    while (QLayoutItem *item = m_claimsList->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            // deleteLater() waits for the event loop; until then the old row is still a child of
            // this view and would be drawn together with the new ones.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

std::vector<ClaimStatusView *> ClaimsListView::rows() const
{
    std::vector<ClaimStatusView *> result;
    // Goes through the layout rather than the child widgets, so rows that await deletion are not
    // returned.
    for (int i = 0; i < m_claimsList->count(); ++i)
        if (auto *row = qobject_cast<ClaimStatusView *>(m_claimsList->itemAt(i)->widget()))
            result.push_back(row);
    return result;
}

} // namespace ck
