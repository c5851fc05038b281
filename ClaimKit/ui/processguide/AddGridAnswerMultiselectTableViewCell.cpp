/*
 * Keeps the chosen values and their labels in two separate lists and shows the labels in one line
 * of text. Setting one list does not touch the other, so whoever changes the choice must set both,
 * as restore does and as the form does when the multi-select screen saves. configure empties both,
 * so restore has to come after it.
 */
#include "ClaimKit/ui/processguide/AddGridAnswerMultiselectTableViewCell.h"

#include "ClaimKit/ui/kit/KitLabel.h"
#include "ClaimKit/ui/kit/KitMetrics.h"
#include "ClaimKit/ui/kit/SVKFFColor.h"
#include "ClaimKit/ui/kit/SVKFFFont.h"

#include "platform/ui/Label.h"

#include <QVBoxLayout>

namespace ck {

AddGridAnswerMultiselectTableViewCell::AddGridAnswerMultiselectTableViewCell(QWidget *parent) : GridAnswerCell(parent)
{
    m_valuesLabel = makeKitLabel(this, SVKFFFont::Regular.font(kit::Grid::rowTextSize), SVKFFColor::darkText(),
                                 QStringLiteral("valuesLabel"));
    m_errorLabel = makeErrorLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    contentLayout()->addWidget(m_valuesLabel);
    contentLayout()->addWidget(m_errorLabel);
    setReadableValues({});
}

void AddGridAnswerMultiselectTableViewCell::configure(const ProcessguideQuestion &question)
{
    GridAnswerCell::configure(question);
    m_values.clear();
    setReadableValues({});
    hideError();
}

void AddGridAnswerMultiselectTableViewCell::restore(const QStringList &values)
{
    QStringList chosen;
    QStringList labels;
    // Walks the question's alternatives and not the given values, so the result follows the
    // question's order and unknown values drop out: with alternatives a, b and c, the values c, x
    // and a restore as a and c.
    for (const ProcessguideAnswer &alternative : question().alternatives.value_or(std::vector<ProcessguideAnswer>{})) {
        if (values.contains(alternative.value)) {
            chosen << alternative.value;
            labels << alternative.label;
        }
    }
    m_values = chosen;
    setReadableValues(labels);
}

void AddGridAnswerMultiselectTableViewCell::setReadableValues(const QStringList &readableValues)
{
    // Stored first, because getReadableValue on the next line joins this member. With nothing
    // chosen the join gives an empty text.
    m_readableValues = readableValues;
    m_valuesLabel->setText(getReadableValue());
}

QString AddGridAnswerMultiselectTableViewCell::getReadableValue() const
{
    return m_readableValues.join(QStringLiteral(", "));
}

void AddGridAnswerMultiselectTableViewCell::showError(const QString &message)
{
    m_errorLabel->setText(message);
}

void AddGridAnswerMultiselectTableViewCell::hideError()
{
    m_errorLabel->setText(QString());
}

} // namespace ck
