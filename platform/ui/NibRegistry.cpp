#include "platform/ui/NibRegistry.h"

#include <QHash>
#include <QWidget>

namespace platform {

namespace {
// Filled at start-up and read afterwards, on the main thread.
QHash<QString, NibRegistry::Factory> &nibs()
{
    static QHash<QString, NibRegistry::Factory> registry;
    return registry;
}
} // namespace

void NibRegistry::registerNib(const QString &name, Factory factory) { nibs().insert(name, std::move(factory)); }

bool NibRegistry::contains(const QString &name) { return nibs().contains(name); }

QWidget *NibRegistry::instantiate(const QString &name)
{
    const auto it = nibs().constFind(name);
    if (it == nibs().constEnd() || !*it)
        return nullptr;
    return (*it)();
}

} // namespace platform
