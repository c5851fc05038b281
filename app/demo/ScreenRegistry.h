#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace platform {
class ViewController;
}

namespace svk {

// The screens `solvarkin --screen NAME` can open instead of the first screen, each with demo
// data: a name gives a factory for the screen's view controller (which becomes the window's
// root). `--screen list` prints the names. Screens are added in DemoScreens.cpp.
class ScreenRegistry {
public:
    using Factory = std::function<std::unique_ptr<platform::ViewController>()>;

    // The registry with the app's demo screens.
    static ScreenRegistry &shared();

    void add(const QString &name, const QString &description, Factory factory);
    bool contains(const QString &name) const;
    QStringList names() const; // sorted
    QString description(const QString &name) const;
    // A new screen, or none for an unknown name.
    std::unique_ptr<platform::ViewController> make(const QString &name) const;

private:
    struct Entry {
        QString description;
        Factory factory;
    };
    std::map<QString, Entry> m_entries;
};

} // namespace svk
