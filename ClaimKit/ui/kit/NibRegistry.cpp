/*
 * Keeps view factories in one process-wide hash and runs the matching one anew on each request,
 * caching no view.
 */
#include "ClaimKit/ui/kit/NibRegistry.h"

#include <QWidget>

namespace ck {

NibRegistry &NibRegistry::shared()
{
    // Built on first use, so static objects in other files can register while the framework loads.
    static NibRegistry registry;
    return registry;
}

void NibRegistry::registerNib(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

bool NibRegistry::contains(const QString &name) const
{
    return m_factories.contains(name);
}

QWidget *NibRegistry::instantiate(const QString &name) const
{
    const auto factory = m_factories.constFind(name);
    // Calling an empty std::function would throw, so one is treated like an unknown name.
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    return (*factory)();
}

} // namespace ck
