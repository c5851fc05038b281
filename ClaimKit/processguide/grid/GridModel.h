#pragma once

#include "ClaimKit/chat/AnyError.h"
#include "ClaimKit/chat/ChatEvent.h"
#include "ClaimKit/processguide/document/ProccessguideChoice.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/AddGridAnswerCellType.h"
#include "ClaimKit/processguide/grid/GridAnswerTable.h"
#include "ClaimKit/processguide/grid/GridType.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ck {

class IncidentReporter;

// What the grid screen shows and records, without its widgets. The chat screen opens the grid for
// a modal "Grid" event and injects the event; the row form hands each saved row in; the customer
// may edit or remove a row; done records the rows: every answer of every row as a choice of the
// current report, each row with its own sequence number (1, 2, ...) so that the back end can tell
// the rows apart, or, for a calculator grid, the calculator's result. Main thread only.
class GridModel {
public:
    // A grid takes at most this many rows; the add control says so beyond it.
    static constexpr std::size_t kMaximumRows = 100;

    struct Row {
        std::vector<ProccessguideChoice> choices;
        QStringList labels;
    };
    // Completed: the screen closes and hands the event back to the chat. StaysOpen: the screen
    // stays as it is (cells show their errors). Failed: nothing could be recorded; the screen closes
    // and hands the error to the chat's error path.
    enum class Outcome { Completed, StaysOpen, Failed };
    struct Done {
        Outcome outcome;
        OptionalError error;
    };

    static QString fullMessage();

    // Takes the event; a process-guide event whose question has columns gets them (by sequence),
    // the header questions of a calculator (from the event's content provider), and its grid type.
    void inject(const ChatEventPtr &event);

    const ChatEventPtr &event() const { return m_event; }
    const std::optional<GridType> &gridType() const { return m_gridType; }
    // The row form's questions.
    const std::vector<ProcessguideQuestion> &questions() const { return m_questions; }
    const std::vector<ProcessguideQuestion> &headerQuestions() const { return m_headerQuestions; }
    // The event's first message line.
    QString questionText() const;
    const GridAnswerTable &table() const { return m_table; }
    const std::vector<Row> &rows() const { return m_rows; }
    bool canAddRow() const { return m_rows.size() < kMaximumRows; }
    bool isDoneEnabled() const { return m_gridType && !m_rows.empty(); }

    // A saved row from the row form. Nothing is kept without a grid type; a full grid refuses with
    // the message for the customer.
    std::optional<QString> gaveAnswers(const std::vector<ProccessguideChoice> &choices, const QStringList &labels);
    // An edited row replaces the one at `index`.
    void replaceRow(std::size_t index, const std::vector<ProccessguideChoice> &choices, const QStringList &labels);
    void removeRow(std::size_t index);
    // Records the rows in the claim. `headerCells[i]` answers headerQuestions()[i] (calculator
    // grids only).
    Done done(IncidentReporter &claim, const std::vector<AddGridAnswerCellType *> &headerCells);

private:
    Done saveProcessguideChoices(IncidentReporter &claim) const;
    Done saveCalculatorAnswers(const std::vector<AddGridAnswerCellType *> &headerCells) const;
    static QStringList shown(const QStringList &labels);

    ChatEventPtr m_event;
    std::optional<GridType> m_gridType;
    std::vector<ProcessguideQuestion> m_questions;
    std::vector<ProcessguideQuestion> m_headerQuestions;
    std::vector<Row> m_rows;
    GridAnswerTable m_table;
};

} // namespace ck
