/*
 * Holds the done button of a multiple-choice list and passes its tap to a callback set by the
 * owner. It keeps no selection state: the owner decides when the button is enabled.
 */
#include "ClaimKit/ui/input/ListInputMultiselectHeaderView.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFPrimaryButton.h"
#include "platform/ui/Alpha.h"

#include <QHBoxLayout>

namespace ck {

ListInputMultiselectHeaderView::ListInputMultiselectHeaderView(QWidget *parent) : QWidget(parent)
{
    m_doneButton = new SVKFFPrimaryButton(QStringLiteral("Ferdig"), this);
    m_doneButton->setObjectName(QStringLiteral("doneButton"));
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] { doneButtonTapped(); });
    auto *layout = new QHBoxLayout(this);
    const int margin = int(kit::ButtonInput::sideMargin);
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->addWidget(m_doneButton);
    setFixedHeight(int(kit::ListInput::headerHeight));
}

void ListInputMultiselectHeaderView::doneButtonTapped()
{
    // Calling an empty std::function would throw, so a tap before the owner has set the callback
    // does nothing.
    if (onDoneButtonTapped)
        onDoneButtonTapped();
}

void ListInputMultiselectHeaderView::doneButtonEnabled(bool enabled)
{
    if (!m_doneButton)
        return;
    // Disabling is what stops the taps; the alpha only makes the state visible, so the two are
    // changed together.
    m_doneButton->setEnabled(enabled);
    platform::setAlpha(m_doneButton, enabled ? kit::ListInput::doneEnabledAlpha : kit::ListInput::doneDisabledAlpha);
}

} // namespace ck
