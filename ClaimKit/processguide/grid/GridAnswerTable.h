#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ck {

// The data of the grid screen's table: section 0 holds one answer cell per header question,
// section 1 one line of text per row the customer has entered.
class GridAnswerTable {
public:
    explicit GridAnswerTable(int headerQuestionCount = 0) : m_headerQuestionCount(headerQuestionCount) {}

    // The texts of a row joined with "," and nothing else: one text stays as it is, none gives "".
    static QString joined(const QStringList &texts) { return texts.join(QLatin1Char(',')); }

    int numberOfSections() const { return 2; }
    int numberOfRows(int section) const;
    const std::vector<QString> &values() const { return m_values; }

    void addAnswer(const QStringList &texts) { m_values.push_back(joined(texts)); }
    void replaceAnswer(std::size_t row, const QStringList &texts);
    void removeAnswer(std::size_t row);

private:
    int m_headerQuestionCount;
    std::vector<QString> m_values;
};

} // namespace ck
