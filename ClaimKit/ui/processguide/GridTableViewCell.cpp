#include "ClaimKit/ui/processguide/GridTableViewCell.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"
#include "ClaimKit/ui/kit/ViewColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ck {

GridTableViewCell::GridTableViewCell(QWidget *parent) : platform::TableViewCell(parent)
{
    setBackgroundColor(this, SVKFFColor::white());
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(SVKFFFont::Regular.font(kit::Grid::rowTextSize));
    m_titleLabel->setWordWrap(true);
    QPalette text = m_titleLabel->palette();
    text.setColor(QPalette::WindowText, SVKFFColor::darkText());
    m_titleLabel->setPalette(text);
    m_removeButton = new QPushButton(QStringLiteral("Fjern"), this);
    m_removeButton->setObjectName(QStringLiteral("removeRowButton"));
    m_removeButton->setFlat(true);
    m_removeButton->setFont(SVKFFFont::Regular.font(kit::Grid::errorSize));
    QPalette button = m_removeButton->palette();
    button.setColor(QPalette::ButtonText, SVKFFColor::alertRed());
    m_removeButton->setPalette(button);
    connect(m_removeButton, &QPushButton::clicked, this, [this] {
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
    m_titleLabel->clear();
    m_removeAction = nullptr;
}

} // namespace ck
