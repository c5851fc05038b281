#pragma once

#include "ClaimKit/calculator/CalculatorColumnType.h"
#include "ClaimKit/calculator/ClaimCalculatorControlType.h"
#include "ClaimKit/calculator/ClaimCalculatorDataType.h"
#include "ClaimKit/calculator/ClaimCalculatorTemplateValue.h"
#include "ClaimKit/calculator/TemplateColumnAvailability.h"
#include "ClaimKit/calculator/TemplateLookup.h"
#include "ClaimKit/processguide/document/ProcessguideAnswer.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace ck {

// One cell kind of a calculator's table: a header field, a column of the customer's rows or a
// summary field, with its input control, its kind of value and the values it offers.
struct ClaimCalculatorTemplate {
    struct JSONKeys {
        static constexpr char values[] = "values";
        static constexpr char definition[] = "definition";
        static constexpr char id[] = "id";
        static constexpr char calculatorTypeId[] = "calculatorTypeId";
        static constexpr char name[] = "name";
        static constexpr char description[] = "description";
        static constexpr char controlType[] = "controlType";
        static constexpr char dataType[] = "dataType";
        static constexpr char maxLength[] = "maxLength";
        static constexpr char hasTotal[] = "hasTotal";
        static constexpr char isManditory[] = "isMandatory";
        static constexpr char lookUp[] = "lookUp";
        static constexpr char isEnabled[] = "isEnabled";
        static constexpr char inLetter[] = "inLetter";
        static constexpr char calculationColumnType[] = "calculatorColumnType";
        static constexpr char formula[] = "formula";
        static constexpr char colAvailability[] = "colAvailability";
        static constexpr char referenceType[] = "referenceType";
        static constexpr char sequence[] = "sequence";
    };

    QString mobileAvailabilityColumn = QStringLiteral("RozOriz");
    QString id;
    QString calculatorTypeId;
    QString name;
    std::optional<QString> description;
    ClaimCalculatorControlType controlType = ClaimCalculatorControlType::TextBox;
    std::optional<ClaimCalculatorDataType> dataType; // none for a number without a data type
    qint64 maxLength = 0;
    bool hasTotal = false;
    bool isManditory = false;
    TemplateLookup lookUp;
    bool isEnabled = false;
    bool inLetter = false;
    CalculatorColumnType calculatorColumnType = CalculatorColumnType::column;
    std::optional<QString> formula;
    std::vector<TemplateColumnAvailability> colAvailability;
    qint64 referenceType = 0;
    qint64 sequence = 0;
    std::vector<ClaimCalculatorTemplateValue> values;

    // Nothing when "definition" or "values" is missing or one of the definition's required members
    // is missing, of another type, or names no control or column type. Availability entries and
    // values that cannot be read are left out.
    static std::optional<ClaimCalculatorTemplate> fromJson(const QJsonObject &json);

    // True when an availability entry is named exactly like the app's channel.
    bool isAvailableInMobile() const;
    // The values as answer alternatives (code, sequence, name as label, id as value), by sequence.
    std::vector<ProcessguideAnswer> alternatives() const;
};

} // namespace ck
