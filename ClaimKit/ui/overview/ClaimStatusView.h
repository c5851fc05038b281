#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace ck {

// One claim row of an insurance card: its position, claim number, reported date and description.
// Its content comes from the nib "ClaimStatusView", pinned edge to edge.
class ClaimStatusView : public QWidget {
    Q_OBJECT
public:
    explicit ClaimStatusView(QWidget *parent = nullptr);
    // Registers the nib "ClaimStatusView" (installOverviewScreens).
    static void registerNib();

    QLabel *claimIndex() const { return m_claimIndex; }
    QLabel *claimNumberLabel() const { return m_claimNumberLabel; }
    QLabel *reportedAtDateLabel() const { return m_reportedAtDateLabel; }
    QLabel *incidentDescriptionLabel() const { return m_incidentDescriptionLabel; }

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_claimIndex;
    QPointer<QLabel> m_claimNumberLabel;
    QPointer<QLabel> m_reportedAtDateLabel;
    QPointer<QLabel> m_incidentDescriptionLabel;
};

} // namespace ck
