/*
 * Walks questions and cells in step by index and turns each pair into a choice, a label where the
 * control type is one a cell answers, and an error shown or hidden on the cell. One failing cell
 * clears the shared valid flag but does not stop the pass, so a caller must look at the flag
 * before it uses the choices.
 */
#include "ClaimKit/processguide/grid/GridAnswerGathering.h"

namespace ck {

namespace {

bool answeredFromCell(ProcessguideQuestionControlType type)
{
    using Control = ProcessguideQuestionControlType;
    return type == Control::DropDown || type == Control::TextBox || type == Control::MultiSelect || type == Control::CheckBox;
}

} // namespace

GridAnswerGathering::Gathered GridAnswerGathering::gather(const std::vector<ProcessguideQuestion> &questions,
                                                          const std::vector<AddGridAnswerCellType *> &cells,
                                                          std::optional<qint64> sequence)
{
    Gathered gathered;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // A cell list shorter than the question list reads as null cells for the questions left
        // over.
        AddGridAnswerCellType *cell = i < cells.size() ? cells[i] : nullptr;
        if (!cell)
            continue;
        const ProcessguideQuestion &question = questions[i];
        QStringList values;
        if (answeredFromCell(question.controlType)) {
            values = cell->getValues();
            gathered.labels << cell->getReadableValue();
        }
        // Tested before the validator, so an empty required answer gets the required message even
        // where a validator would reject it too.
        if (question.required && values.isEmpty()) {
            cell->showError(requiredMessage());
            gathered.valid = false;
        } else if (cell->hasValidator() && !cell->isValidated() && !cell->getReadableValue().isEmpty()) {
            cell->showError(invalidMessage());
            gathered.valid = false;
        } else {
            cell->hideError();
        }
        gathered.choices.push_back({question.dataType, question.code, values, ProcessguideQuestionControlType::Grid, sequence});
    }
    return gathered;
}

} // namespace ck
