/*
 * Builds what the answer cells share: a title above a vertical layout, into which a subclass puts
 * its input. configure() fills the title and stores the question, so question() holds only a
 * default one until configure() has run.
 */
#include "ClaimKit/ui/processguide/GridAnswerCell.h"

#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"

#include "platform/ui/Label.h"

#include <QVBoxLayout>

namespace ck {

GridAnswerCell::GridAnswerCell(QWidget *parent) : platform::TableViewCell(parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_titleLabel = makeKitLabel(this, SVKFFFont::Bold.font(kit::Grid::titleSize), SVKFFColor::darkText(),
                                QStringLiteral("titleLabel"));
    m_layout = new QVBoxLayout(this);
    const int padding = int(kit::Grid::cellPadding);
    m_layout->setContentsMargins(int(kit::Grid::sideMargin), padding, int(kit::Grid::sideMargin), padding);
    m_layout->setSpacing(int(kit::Grid::cellSpacing));
    m_layout->addWidget(m_titleLabel);
}

void GridAnswerCell::configure(const ProcessguideQuestion &question)
{
    // Kept by value, so the cell does not need the caller's question to live on.
    m_question = question;
    m_titleLabel->setText(question.label);
}

platform::Label *GridAnswerCell::makeErrorLabel(QWidget *parent)
{
    return makeKitLabel(parent, SVKFFFont::Regular.font(kit::Grid::errorSize), SVKFFColor::alertRed(), QString());
}

} // namespace ck
