#pragma once

#include "ClaimKit/processguide/grid/AddGridAnswerCellType.h"

#include <QStringList>

#include <optional>

namespace guidetest {

// An answer cell as a screen's cell would answer the contract: the customer's answer, whether its
// validator takes it, and the error the host shows on it.
class FakeAnswerCell : public ck::AddGridAnswerCellType {
public:
    FakeAnswerCell(QStringList values = {}, QString readable = {}, bool hasValidator = false, bool validated = true)
        : values(std::move(values)), readable(std::move(readable)), validator(hasValidator), validated(validated)
    {
    }
    // A text cell holding `text` (values [text], or none when empty).
    static FakeAnswerCell text(const QString &text, bool validated = true, bool hasValidator = false)
    {
        return FakeAnswerCell(text.isEmpty() ? QStringList() : QStringList{text}, text, hasValidator, validated);
    }

    QStringList values;
    QString readable;
    bool validator;
    bool validated;
    std::optional<QString> error; // the error on show; none once hidden

    ck::AddGridAnswerCellTypeDelegate *delegate() const override { return m_delegate; }
    void setDelegate(ck::AddGridAnswerCellTypeDelegate *delegate) override { m_delegate = delegate; }
    QStringList getValues() const override { return values; }
    QString getReadableValue() const override { return readable; }
    void showError(const QString &message) override { error = message; }
    void hideError() override { error.reset(); }
    bool isValidated() const override { return validated; }
    bool hasValidator() const override { return validator; }

private:
    ck::AddGridAnswerCellTypeDelegate *m_delegate = nullptr;
};

// A cell that keeps the contract's defaults (a yes-or-no cell).
class PlainAnswerCell : public ck::AddGridAnswerCellType {
public:
    explicit PlainAnswerCell(QStringList values) : m_values(std::move(values)) {}
    ck::AddGridAnswerCellTypeDelegate *delegate() const override { return nullptr; }
    void setDelegate(ck::AddGridAnswerCellTypeDelegate *) override {}
    QStringList getValues() const override { return m_values; }
    QString getReadableValue() const override { return m_values.value(0) == "1" ? QStringLiteral("Ja") : QStringLiteral("Nei"); }

private:
    QStringList m_values;
};

} // namespace guidetest
