#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace ck {

// The heading block of the next-step card: the car, the product, the claim number and what
// happens next (a fixed text).
class StatusCardNextStepView : public QWidget {
    Q_OBJECT
public:
    explicit StatusCardNextStepView(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *productNameLabel() const { return m_productNameLabel; }
    QLabel *claimNumberLabel() const { return m_claimNumberLabel; }
    QLabel *nextStepDescriptionLabel() const { return m_nextStepDescriptionLabel; }

private:
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_productNameLabel;
    QPointer<QLabel> m_claimNumberLabel;
    QPointer<QLabel> m_nextStepDescriptionLabel;
};

} // namespace ck
