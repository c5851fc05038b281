/*
 * Keeps one process-wide map from storyboard name to factories and builds view controllers from it
 * on request. Registration writes the map through registry(), and the instantiate methods look the
 * name up at the time of the call, so a Storyboard object carries just its name and sees factories
 * registered after it was constructed. An unknown name, an unknown identifier or an empty factory
 * gives a null pointer.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/ViewController.h"

#include <map>

namespace platform {

namespace {
struct Entry {
    Storyboard::Factory initial;
    std::map<QString, Storyboard::Factory> scenes;
};

// Filled at start-up and read afterwards, on the main thread.
std::map<QString, Entry> &registry()
{
    // Built on first use, so a registration that runs during static initialization still finds a
    // constructed map.
    static std::map<QString, Entry> entries;
    return entries;
}
} // namespace

void Storyboard::registerStoryboard(const QString &name, Factory initial)
{
    registry()[name].initial = std::move(initial);
}

void Storyboard::registerScene(const QString &storyboard, const QString &identifier, Factory factory)
{
    // operator[] creates the storyboard's entry when needed, so scenes may be registered before or
    // after the initial factory.
    registry()[storyboard].scenes[identifier] = std::move(factory);
}

bool Storyboard::exists(const QString &name) { return registry().count(name) > 0; }

Storyboard::Storyboard(QString name)
    : m_name(std::move(name))
{
}

std::unique_ptr<ViewController> Storyboard::instantiateInitialViewController() const
{
    const auto it = registry().find(m_name);
    if (it == registry().end() || !it->second.initial)
        return nullptr;
    return it->second.initial();
}

std::unique_ptr<ViewController> Storyboard::instantiateViewController(const QString &identifier) const
{
    const auto it = registry().find(m_name);
    if (it == registry().end())
        return nullptr;
    const auto scene = it->second.scenes.find(identifier);
    if (scene == it->second.scenes.end() || !scene->second)
        return nullptr;
    return scene->second();
}

} // namespace platform
