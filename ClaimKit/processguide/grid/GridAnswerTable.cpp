/*
 * Keeps the table's lines in step with row edits: a row index past the end changes nothing, and a
 * section number other than 1 counts as the header.
 */
#include "ClaimKit/processguide/grid/GridAnswerTable.h"

namespace ck {

int GridAnswerTable::numberOfRows(int section) const
{
    return section == 1 ? int(m_values.size()) : m_headerQuestionCount;
}

void GridAnswerTable::replaceAnswer(std::size_t row, const QStringList &texts)
{
    if (row < m_values.size())
        m_values[row] = joined(texts);
}

void GridAnswerTable::removeAnswer(std::size_t row)
{
    if (row < m_values.size())
        m_values.erase(m_values.begin() + std::ptrdiff_t(row));
}

} // namespace ck
