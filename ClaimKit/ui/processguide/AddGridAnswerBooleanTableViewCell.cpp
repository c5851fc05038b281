/*
 * Answers a yes-or-no question with one check box, whose checked state is the only copy of the
 * answer: both getters read it when asked. configure switches the box off, so restore has to come
 * after it, or the earlier answer is lost.
 */
#include "ClaimKit/ui/processguide/AddGridAnswerBooleanTableViewCell.h"

#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace ck {

AddGridAnswerBooleanTableViewCell::AddGridAnswerBooleanTableViewCell(QWidget *parent) : GridAnswerCell(parent)
{
    m_switch = new QCheckBox(QStringLiteral("Ja"), this);
    m_switch->setObjectName(QStringLiteral("cellSwitch"));
    m_switch->setFont(SVKFFFont::Regular.font(kit::Grid::rowTextSize));
    contentLayout()->addWidget(m_switch);
}

void AddGridAnswerBooleanTableViewCell::configure(const ProcessguideQuestion &question)
{
    GridAnswerCell::configure(question);
    m_switch->setChecked(false);
}

void AddGridAnswerBooleanTableViewCell::restore(const QStringList &values)
{
    // value(0) yields an empty string for an empty list, so a missing answer, like any text other
    // than "1", switches the box off.
    m_switch->setChecked(values.value(0) == QLatin1String("1"));
}

QStringList AddGridAnswerBooleanTableViewCell::getValues() const
{
    return {m_switch->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
}

QString AddGridAnswerBooleanTableViewCell::getReadableValue() const
{
    return m_switch->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nei");
}

} // namespace ck
