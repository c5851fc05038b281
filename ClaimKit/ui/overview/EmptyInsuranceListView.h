#pragma once

#include <QWidget>

namespace ck {

class EmptyInsuranceListViewDelegate;

// What the insurance list shows when the customer has no car or travel insurance: a short text
// and a button to the insurer's car insurance page.
class EmptyInsuranceListView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyInsuranceListView(QWidget *parent = nullptr);

    // Not owned: the list screen, which owns this view.
    EmptyInsuranceListViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(EmptyInsuranceListViewDelegate *delegate) { m_delegate = delegate; }

    // The button's action: tells the delegate, when there is one.
    void buyInsuranceButtonTapped();

private:
    EmptyInsuranceListViewDelegate *m_delegate = nullptr;
};

} // namespace ck
