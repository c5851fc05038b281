/*
 * Lays out one table line, a text that stretches and a red remove button, and passes a click on to
 * whatever action is set at that moment. The button is connected once, in the constructor; a
 * reused cell gets a new row by a new action, not a new connection. prepareForReuse() drops text
 * and action, so a cell waiting for its next row cannot act on the last one.
 */
#include "ClaimKit/ui/processguide/GridTableViewCell.h"

#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/ViewColor.h"
#include "platform/ui/FlatButton.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ck {

GridTableViewCell::GridTableViewCell(QWidget *parent) : platform::TableViewCell(parent)
{
    setBackgroundColor(this, SVKFFColor::white());
    m_titleLabel = makeKitLabel(this, SVKFFFont::Regular.font(kit::Grid::rowTextSize), SVKFFColor::darkText(),
                                QStringLiteral("titleLabel"));
    m_removeButton = new platform::FlatButton(QStringLiteral("Fjern"), this);
    m_removeButton->setObjectName(QStringLiteral("removeRowButton"));
    m_removeButton->setFont(SVKFFFont::Regular.font(kit::Grid::errorSize));
    QPalette button = m_removeButton->palette();
    button.setColor(QPalette::ButtonText, SVKFFColor::alertRed());
    m_removeButton->setPalette(button);
    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, and the action is empty until one is set and
        // again after prepareForReuse().
        if (m_removeAction)
            m_removeAction();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(kit::Grid::sideMargin), int(kit::Grid::cellPadding), int(kit::Grid::sideMargin),
                               int(kit::Grid::cellPadding));
    layout->addWidget(m_titleLabel, 1);
    layout->addWidget(m_removeButton);
    setMinimumHeight(int(kit::Grid::rowHeight));
}

void GridTableViewCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    m_titleLabel->setText(QString());
    m_removeAction = nullptr;
}

} // namespace ck
