#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace platform {

class ViewController;

// Stands in for the platform's storyboards: a storyboard is a name under which code registers
// a factory for its initial scene and factories for scenes with identifiers. Screens register
// themselves at start-up (their library's registration function); callers instantiate by name.
// Main thread only.
class Storyboard {
public:
    using Factory = std::function<std::unique_ptr<ViewController>()>;

    // `initial` may be empty: a storyboard without an initial scene.
    static void registerStoryboard(const QString &name, Factory initial);
    static void registerScene(const QString &storyboard, const QString &identifier, Factory factory);
    static bool exists(const QString &name);

    explicit Storyboard(QString name);
    const QString &name() const { return m_name; }

    // A new controller of the initial scene; none when the storyboard is unknown or has no
    // initial scene (callers end with their own fatal error, as the screens say).
    std::unique_ptr<ViewController> instantiateInitialViewController() const;
    // A new controller of the scene with `identifier`; none when there is no such scene.
    std::unique_ptr<ViewController> instantiateViewController(const QString &identifier) const;

private:
    QString m_name;
};

} // namespace platform
