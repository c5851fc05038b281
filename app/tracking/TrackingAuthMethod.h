#pragma once

#include <QString>

#include <optional>

namespace svk {

// A login method as the analytics service knows it.
class TrackingAuthMethod {
public:
    TrackingAuthMethod(QString name, std::optional<QString> scenarioName)
        : m_name(std::move(name)), m_scenarioName(std::move(scenarioName))
    {
    }

    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &scenarioName() const { return m_scenarioName; }

private:
    std::optional<QString> m_name;
    std::optional<QString> m_scenarioName;
};

} // namespace svk
