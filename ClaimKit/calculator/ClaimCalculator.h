#pragma once

#include "ClaimKit/calculator/CalculatorResult.h"
#include "ClaimKit/calculator/ClaimCalculatorTemplate.h"
#include "ClaimKit/calculator/ClaimType.h"
#include "ClaimKit/processguide/document/ProcessguideQuestion.h"
#include "ClaimKit/processguide/grid/ClaimCalculatorAnswer.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ck {

// One expense table the back end offers for a travel claim: its definition and its templates (the
// header fields, the columns of the rows the customer adds, the summary fields). A value: it
// travels by copy from the fetch into the chat's events and on to the grid.
struct ClaimCalculator {
    struct JSONKeys {
        static constexpr char definition[] = "definition";
        static constexpr char templates[] = "templates";
        static constexpr char id[] = "id";
        static constexpr char domainId[] = "domainId";
        static constexpr char code[] = "code";
        static constexpr char name[] = "name";
        static constexpr char description[] = "description";
        static constexpr char isEnabled[] = "isEnabled";
        static constexpr char sequence[] = "sequence";
        static constexpr char version[] = "version";
        static constexpr char claimType[] = "claimType";
    };
    // Makes the identifiers of a result's rows and cells.
    using IdentifierSource = std::function<QString()>;

    QString id;
    QString domainId;
    QString code;
    QString name;
    std::optional<QString> description;
    bool isEnabled = false;
    qint64 sequence = 0;
    qint64 version = 0;
    ClaimType claimType;
    std::vector<ClaimCalculatorTemplate> templates;

    // Nothing when "definition" is no object, "templates" no array of objects, or a required member
    // of the definition is missing or of another type. Templates that cannot be read are left out.
    static std::optional<ClaimCalculator> fromJson(const QJsonObject &json);
    // A new random UUID as 36 lower-case characters.
    static QString newIdentifier();

    // One question per template of that place in the table that the app may show and the grid can
    // answer, in template order. Number columns carry a validator that refuses what is no number.
    std::vector<ProcessguideQuestion> columnQuestions() const;
    std::vector<ProcessguideQuestion> headerQuestions() const;

    // The table for the customer's rows (in the order added) and header answers: a header row, one
    // row per grid row numbered from 1, and a summary row without values. Every template of a kind
    // gets a cell in every row of that kind, one for each answer naming the template, in answer
    // order (several for a multi-select column), or one without a value when none does. Cannot fail.
    CalculatorResult calculatorResult(const std::vector<std::vector<ClaimCalculatorAnswer>> &rows,
                                      const std::vector<ClaimCalculatorAnswer> &headerAnswers,
                                      const IdentifierSource &identifiers = newIdentifier) const;

    // The template with that id, or none.
    const ClaimCalculatorTemplate *templateWithId(const QString &templateId) const;

private:
    std::vector<ProcessguideQuestion> questions(CalculatorColumnType place) const;
};

} // namespace ck
