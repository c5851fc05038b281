#pragma once

#include <QString>

#include <optional>

namespace ck {

// The texts of one SVKFFCell row; each list brings its own record.
class SVKFFCellDataSource {
public:
    virtual ~SVKFFCellDataSource() = default;
    virtual QString titleText() const = 0;
    virtual std::optional<QString> subtitleText() const = 0;
    virtual std::optional<QString> valueText() const = 0;
};

// The kit's own record, used by the workshop and emergency-service lists.
struct SVKFFCellWorkshopDataSource final : SVKFFCellDataSource {
    SVKFFCellWorkshopDataSource(QString title, std::optional<QString> subtitle, std::optional<QString> value)
        : title(std::move(title)), subtitle(std::move(subtitle)), value(std::move(value))
    {
    }
    QString titleText() const override { return title; }
    std::optional<QString> subtitleText() const override { return subtitle; }
    std::optional<QString> valueText() const override { return value; }

    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> value;
};

} // namespace ck
