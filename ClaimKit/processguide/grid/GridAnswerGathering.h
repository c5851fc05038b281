#pragma once

#include "ClaimKit/processguide/document/ProccessguideChoice.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/AddGridAnswerCellType.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ck {

// Reads and checks one row of answer cells (a row of the form, or the grid's header): every cell
// in one pass, so that every failing cell is marked at once.
class GridAnswerGathering {
public:
    struct Gathered {
        std::vector<ProccessguideChoice> choices; // one per answerable question, failing ones too
        QStringList labels;                       // the readable answers, one per answerable question
        bool valid = true;
    };

    static QString requiredMessage() { return QStringLiteral("Feltet er obligatorisk"); }
    static QString invalidMessage() { return QStringLiteral("Ugyldig verdi"); }

    // `cells[i]` answers `questions[i]`; a null cell (a question no cell can answer) adds nothing
    // and is not checked. A required question without values shows "Feltet er obligatorisk"; a
    // cell whose validator rejects a non-empty answer shows "Ugyldig verdi"; any other cell hides
    // its error. Each choice has control type Grid and the given sequence.
    static Gathered gather(const std::vector<ProcessguideQuestion> &questions,
                           const std::vector<AddGridAnswerCellType *> &cells, std::optional<qint64> sequence);
};

} // namespace ck
