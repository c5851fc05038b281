/*
 * Makes a copy of a guide that holds only what can be used, and lists in leftOut a text for each
 * thing removed. Questions are checked first, because the codes and answer buttons that remain
 * decide which rule controls still name something. Rules are then taken in order and added to a
 * graph of question codes, which keeps out a rule that would close a cycle. The graph lives only
 * for one call.
 */
#include "ClaimKit/processguide/document/ProcessguideCheck.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace ck {

namespace {

using Control = ProcessguideQuestionControlType;
using Graph = QHash<QString, QSet<QString>>;

// An absent list and an empty one count the same: there is nothing to choose.
bool hasAlternatives(const ProcessguideQuestion &question)
{
    return question.alternatives && !question.alternatives->empty();
}

void dropUnusableValidators(ProcessguideQuestion &question, QStringList &leftOut)
{
    if (question.validators) {
        std::erase_if(*question.validators, [&](const ProcessguideValidator &validator) {
            if (validator.isUsable())
                return false;
            leftOut << QStringLiteral("validator of %1: the pattern \"%2\" does not compile").arg(question.code, validator.pattern());
            return true;
        });
    }
    // Goes down into sub-questions, so a grid's columns lose their unusable validators too, at
    // whatever depth they lie.
    if (question.questions) {
        for (ProcessguideQuestion &sub : *question.questions)
            dropUnusableValidators(sub, leftOut);
    }
}

// False when the grid has no column left.
bool keepAnswerableColumns(ProcessguideQuestion &grid, QStringList &leftOut)
{
    // A grid without a list of columns gets an empty one, so it takes the same path as a grid
    // whose columns were all removed and returns false.
    if (!grid.questions)
        grid.questions.emplace();
    std::erase_if(*grid.questions, [&](const ProcessguideQuestion &column) {
        if (ProcessguideCheck::isAnswerableColumn(column))
            return false;
        leftOut << QStringLiteral("column %1 of grid %2: the row form cannot answer it").arg(column.code, grid.code);
        return true;
    });
    return !grid.questions->empty();
}

// The ids of the guide's answer buttons: the chat answers a radio-button question's alternative
// with the button "<question code>:<alternative code>".
QSet<QString> answerButtonIds(const Processguide &guide)
{
    // Collects from the questions directly in the groups, not from grid columns. Question "Q1"
    // with alternatives "A" and "B" gives "Q1:A" and "Q1:B".
    QSet<QString> ids;
    for (const ProcessguideVisualGroup &group : guide.visualGroups) {
        for (const ProcessguideQuestion &question : group.questions) {
            if (question.controlType != Control::RadioButton || !question.alternatives)
                continue;
            for (const ProcessguideAnswer &alternative : *question.alternatives)
                ids.insert(question.code + QLatin1Char(':') + alternative.code);
        }
    }
    return ids;
}

// A control names a question by its code; a target control may instead name only answer buttons
// by its trigger values, and shows or hides those.
std::vector<VisibilityRuleControl> naming(const std::vector<VisibilityRuleControl> &controls, const QSet<QString> &codes,
                                          const QSet<QString> &buttons, QStringList &leftOut)
{
    std::vector<VisibilityRuleControl> kept;
    for (const VisibilityRuleControl &control : controls) {
        // One matching trigger value is enough to keep the control, and its other values stay on
        // it unchecked. With an empty button set, only the question code counts.
        const bool namesButton = std::any_of(control.triggerValues.begin(), control.triggerValues.end(),
                                             [&](const QString &id) { return buttons.contains(id); });
        if (codes.contains(control.code) || namesButton)
            kept.push_back(control);
        else
            leftOut << QStringLiteral("visibility rule control for %1: no such question").arg(control.code);
    }
    return kept;
}

// Walks the graph from one code, with pending as a stack, until it meets a goal or runs out of
// codes. The start itself is tested, so a code that is among the goals is reached without any
// edge.
bool reaches(const Graph &graph, const QString &from, const QSet<QString> &goals)
{
    QSet<QString> seen;
    QStringList pending{from};
    while (!pending.isEmpty()) {
        const QString code = pending.takeLast();
        if (goals.contains(code))
            return true;
        // A code can be pending more than once when several paths lead to it; this expands it only
        // once and guarantees that the walk ends.
        if (seen.contains(code))
            continue;
        seen.insert(code);
        for (const QString &next : graph.value(code))
            pending << next;
    }
    return false;
}

// Adds the rule's edges (answered question -> shown or hidden question) unless one of its targets
// already leads back to one of its triggering questions.
bool addWithoutCycle(Graph &graph, const VisibilityRule &rule)
{
    QSet<QString> sources;
    for (const VisibilityRuleControl &from : rule.fromControls)
        sources.insert(from.code);
    // All targets are tested before any edge goes in, so a refused rule leaves the graph
    // unchanged. With A -> B and B -> C in the graph, a rule C -> A is refused, because the walk
    // from A passes B and meets C. A rule whose target is also its trigger is refused at once.
    for (const VisibilityRuleControl &target : rule.targetControls) {
        if (reaches(graph, target.code, sources))
            return false;
    }
    for (const QString &source : sources) {
        for (const VisibilityRuleControl &target : rule.targetControls)
            graph[source].insert(target.code);
    }
    return true;
}

} // namespace

bool ProcessguideCheck::isAnswerableColumn(const ProcessguideQuestion &column)
{
    switch (column.controlType) {
    case Control::TextBox:
    case Control::CheckBox:
        return true;
    // These offer a choice from a list, so without alternatives the column could not be filled in.
    case Control::DropDown:
    case Control::MultiSelect:
        return hasAlternatives(column);
    case Control::RadioButton:
    case Control::Grid:
    case Control::CalculatorGrid:
    case Control::MultiImage:
        return false;
    }
    // Reached only by a value that no case names, which counts as not answerable.
    return false;
}

ProcessguideCheck ProcessguideCheck::of(const Processguide &original)
{
    // Works on a copy, so the caller's guide stays as it was.
    ProcessguideCheck check{original, {}};
    // Shared by all groups, so a code must be unique in the whole guide and the first question to
    // use it wins. Columns are not entered here, so a rule cannot be triggered by a column's code.
    QSet<QString> codes;
    for (ProcessguideVisualGroup &group : check.guide.visualGroups) {
        std::erase_if(group.questions, [&](ProcessguideQuestion &question) {
            if (question.code.isEmpty()) {
                check.leftOut << QStringLiteral("a question without a code in group %1").arg(group.id);
                return true;
            }
            // Tested before the validators and columns, so a duplicate adds one text to leftOut
            // and none about its parts.
            if (codes.contains(question.code)) {
                check.leftOut << QStringLiteral("question %1: an earlier question has the same code").arg(question.code);
                return true;
            }
            dropUnusableValidators(question, check.leftOut);
            const bool grid = question.controlType == Control::Grid || question.controlType == Control::CalculatorGrid;
            if (grid && !keepAnswerableColumns(question, check.leftOut)) {
                check.leftOut << QStringLiteral("grid question %1: no column to answer").arg(question.code);
                return true;
            }
            // Entered only once the question is kept. The code of a grid dropped above stays free:
            // a later question may use it, and otherwise rule controls that name it are removed.
            codes.insert(question.code);
            return false;
        });
    }
    // Must follow the removal of questions, or a target could be kept for a button whose question
    // is gone.
    const QSet<QString> buttons = answerButtonIds(check.guide);
    Graph graph;
    std::vector<VisibilityRule> rules;
    for (const VisibilityRule &given : check.guide.visibilityRules) {
        // Triggering controls get an empty button set and must name a question; targets may name a
        // button instead.
        VisibilityRule rule{given.visible, naming(given.fromControls, codes, {}, check.leftOut),
                            naming(given.targetControls, codes, buttons, check.leftOut)};
        // A rule that lost some controls lives on with the others; it is dropped only when one
        // side is empty. The test comes before the graph, so such a rule adds no edges.
        if (rule.fromControls.empty() || rule.targetControls.empty())
            check.leftOut << QStringLiteral("a visibility rule without a question to answer or to show or hide");
        else if (!addWithoutCycle(graph, rule))
            check.leftOut << QStringLiteral("a visibility rule that closes a cycle of rules");
        else
            rules.push_back(std::move(rule));
    }
    // Replaced only after the loop, which still reads the old list.
    check.guide.visibilityRules = std::move(rules);
    return check;
}

} // namespace ck
