/*
 * Represents one recorded answer as a variant of two kinds, so a guide id and group can exist only
 * together with a sub-level code. Choices are made through the two factories and read through
 * accessors that give null for the other kind.
 */
#pragma once

#include <QString>

#include <variant>

namespace ck {

// One recorded incident-picker answer.
struct IncidentPickerChoice {
    struct TopLevel {
        QString code;
        friend bool operator==(const TopLevel &, const TopLevel &) = default;
    };
    struct SubLevel {
        QString code;
        QString processGuideId;
        QString accidentGroup;
        friend bool operator==(const SubLevel &, const SubLevel &) = default;
    };
    // TopLevel comes first, so a default-constructed choice is a top-level one with an empty code.
    std::variant<TopLevel, SubLevel> value;

    static IncidentPickerChoice topLevel(QString code) { return {TopLevel{std::move(code)}}; }
    static IncidentPickerChoice subLevel(QString code, QString processGuideId, QString accidentGroup)
    {
        return {SubLevel{std::move(code), std::move(processGuideId), std::move(accidentGroup)}};
    }
    // The pointer refers into this object and is valid only while the choice lives and keeps its
    // kind.
    const TopLevel *asTopLevel() const { return std::get_if<TopLevel>(&value); }
    const SubLevel *asSubLevel() const { return std::get_if<SubLevel>(&value); }
    QString description() const;

    friend bool operator==(const IncidentPickerChoice &, const IncidentPickerChoice &) = default;
};

inline QString IncidentPickerChoice::description() const
{
    if (const auto *top = asTopLevel())
        return QStringLiteral("TopLevel(%1)").arg(top->code);
    // With two kinds and the first ruled out, this get can't throw; a third kind would need its
    // own branch.
    const auto &sub = std::get<SubLevel>(value);
    return QStringLiteral("SubLevel(code: %1, processGuideId: %2, accidentGroup: %3)")
        .arg(sub.code, sub.processGuideId, sub.accidentGroup);
}

} // namespace ck
