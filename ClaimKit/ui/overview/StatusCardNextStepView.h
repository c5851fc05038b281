#pragma once

#include "platform/ui/Label.h"

#include <QPointer>
#include <QWidget>

namespace ck {

// The heading block of the next-step card: the car, the product, the claim number and what
// happens next (a fixed text).
class StatusCardNextStepView : public QWidget {
    Q_OBJECT
public:
    explicit StatusCardNextStepView(QWidget *parent = nullptr);

    platform::Label *titleLabel() const { return m_titleLabel; }
    platform::Label *productNameLabel() const { return m_productNameLabel; }
    platform::Label *claimNumberLabel() const { return m_claimNumberLabel; }
    platform::Label *nextStepDescriptionLabel() const { return m_nextStepDescriptionLabel; }

private:
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Label> m_productNameLabel;
    QPointer<platform::Label> m_claimNumberLabel;
    QPointer<platform::Label> m_nextStepDescriptionLabel;
};

} // namespace ck
