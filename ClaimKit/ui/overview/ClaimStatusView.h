#pragma once

#include "platform/ui/Label.h"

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

    platform::Label *claimIndex() const { return m_claimIndex; }
    platform::Label *claimNumberLabel() const { return m_claimNumberLabel; }
    platform::Label *reportedAtDateLabel() const { return m_reportedAtDateLabel; }
    platform::Label *incidentDescriptionLabel() const { return m_incidentDescriptionLabel; }

private:
    QPointer<QWidget> m_view;
    QPointer<platform::Label> m_claimIndex;
    QPointer<platform::Label> m_claimNumberLabel;
    QPointer<platform::Label> m_reportedAtDateLabel;
    QPointer<platform::Label> m_incidentDescriptionLabel;
};

} // namespace ck
