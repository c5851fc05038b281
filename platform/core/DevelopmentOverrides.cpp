/*
 * Holds the development settings in one shared object and fills them from the command line, but
 * only once setEnabled(true) has been called; until then consumeArguments() hands its list back
 * untouched.
 */
#include "platform/core/DevelopmentOverrides.h"

#include <atomic>

namespace platform {

namespace {
std::atomic_bool g_enabled{false};
} // namespace

DevelopmentOverrides &DevelopmentOverrides::shared()
{
    static DevelopmentOverrides overrides;
    return overrides;
}

void DevelopmentOverrides::setEnabled(bool enabled)
{
    g_enabled.store(enabled);
}

bool DevelopmentOverrides::isEnabled()
{
    return g_enabled.load();
}

QStringList DevelopmentOverrides::consumeArguments(const QStringList &arguments)
{
    if (!isEnabled())
        return arguments;
    QStringList rest;
    auto &overrides = shared();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        // An option in last place has no value and stays in the rest. From "app --connect-to A x",
        // A is stored and "app x" returned. Repeated --connect-to values add up, while a later
        // --ca-file replaces the earlier one.
        if (argument == QLatin1String("--connect-to") && hasValue)
            overrides.connectTo.append(arguments.at(++i));
        else if (argument == QLatin1String("--ca-file") && hasValue)
            overrides.extraCaFile = arguments.at(++i);
        else
            rest.append(argument);
    }
    return rest;
}

} // namespace platform
