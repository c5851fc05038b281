#include "app/demo/ScreenRegistry.h"

#include "app/demo/DemoFolders.h"
#include "app/demo/DemoScreens.h"

#include "ClaimKit/ui/entry/ClaimKitScreens.h"

#include <platform/ui/ViewController.h>

namespace svk {

ScreenRegistry &ScreenRegistry::shared()
{
    static ScreenRegistry registry = [] {
        ScreenRegistry filled;
        addDemoScreens(filled);
        return filled;
    }();
    return registry;
}

void ScreenRegistry::add(const QString &name, const QString &description, Factory factory)
{
    m_entries[name] = Entry{description, std::move(factory)};
}

bool ScreenRegistry::contains(const QString &name) const { return m_entries.count(name) > 0; }

QStringList ScreenRegistry::names() const
{
    QStringList names;
    for (const auto &[name, entry] : m_entries)
        names.append(name);
    return names;
}

QString ScreenRegistry::description(const QString &name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? QString() : it->second.description;
}

std::unique_ptr<platform::ViewController> ScreenRegistry::make(const QString &name) const
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end() || !it->second.factory)
        return nullptr;
    // The framework's screens are made here without its entry, which installs them otherwise.
    ck::installClaimKitScreens();
    // What demo runs that were killed left in the temporary folder goes before this run adds its own.
    [[maybe_unused]] static const bool swept = (demofolders::sweepLeftBehind(), true);
    return it->second.factory();
}

} // namespace svk
