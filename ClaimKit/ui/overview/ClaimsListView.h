#pragma once

#include "ClaimKit/ui/overview/ClaimStatusViewPresentable.h"
#include "platform/ui/Label.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace ck {

class ClaimStatusView;

// The lower part of an insurance card: a sentence that says how many claims are open, then one
// row per claim, top to bottom in the given order. Rebuilt on every configure().
class ClaimsListView : public QWidget {
    Q_OBJECT
public:
    using Presenters = std::vector<std::shared_ptr<const ClaimStatusViewPresentable>>;

    explicit ClaimsListView(QWidget *parent = nullptr);

    void configure(const Presenters &presenters);

    platform::Label *claimsHeaderLabel() const { return m_claimsHeaderLabel; }
    // The rows, as the list shows them.
    std::vector<ClaimStatusView *> rows() const;

    static QString headerLabelText(int count);

private:
    void clearClaimsList();

    QPointer<platform::Label> m_claimsHeaderLabel;
    QVBoxLayout *m_claimsList;
    QVBoxLayout *m_layout;
};

} // namespace ck
