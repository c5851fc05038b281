#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace ck {

// The framework's "nibs": a name gives a factory that builds the view that a nib of that name
// holds, its named children standing for the nib's outlets (found by objectName). Content views,
// input controls, cells and the kit's compound views register here under their type names.
// A stand-in until the platform's own nib registry takes the same names; only this class and
// NibRegistration need to change then. Main thread only.
class NibRegistry {
public:
    using Factory = std::function<QWidget *()>;

    static NibRegistry &shared();

    // A second registration under a name replaces the first.
    void registerNib(const QString &name, Factory factory);
    bool contains(const QString &name) const;
    // A new, parentless view of the nib; nullptr when no nib has the name or the factory builds none.
    QWidget *instantiate(const QString &name) const;

private:
    QHash<QString, Factory> m_factories;
};

// Registers a nib when the framework is loaded: `static const NibRegistration nib("Name", make);`.
struct NibRegistration {
    NibRegistration(const QString &name, NibRegistry::Factory factory)
    {
        NibRegistry::shared().registerNib(name, std::move(factory));
    }
};

} // namespace ck
