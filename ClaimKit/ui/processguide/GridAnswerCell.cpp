#include "ClaimKit/ui/processguide/GridAnswerCell.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ck {

GridAnswerCell::GridAnswerCell(QWidget *parent) : platform::TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(SVKFFFont::Bold.font(kit::Grid::titleSize));
    m_titleLabel->setWordWrap(true);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, SVKFFColor::darkText());
    m_titleLabel->setPalette(palette);
    m_layout = new QVBoxLayout(this);
    const int padding = int(kit::Grid::cellPadding);
    m_layout->setContentsMargins(int(kit::Grid::sideMargin), padding, int(kit::Grid::sideMargin), padding);
    m_layout->setSpacing(int(kit::Grid::cellSpacing));
    m_layout->addWidget(m_titleLabel);
}

void GridAnswerCell::configure(const ProcessguideQuestion &question)
{
    m_question = question;
    m_titleLabel->setText(question.label);
}

QLabel *GridAnswerCell::makeErrorLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(SVKFFFont::Regular.font(kit::Grid::errorSize));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SVKFFColor::alertRed());
    label->setPalette(palette);
    return label;
}

} // namespace ck
