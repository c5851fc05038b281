#pragma once

#include "platform/ui/TypeName.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Stands in for the platform's nibs: a nib is a name (a view type's plain name) under which code
// registers a factory for the view. Table and collection views register cells by nib name.
// Main thread only.
class NibRegistry {
public:
    using Factory = std::function<QWidget *()>;

    static void registerNib(const QString &name, Factory factory);
    // Registers T under its type name, made with `new T`.
    template <class T>
    static void registerType()
    {
        registerNib(typeName<T>(), [] { return new T; });
    }
    static bool contains(const QString &name);
    // A new view from the nib `name` (no parent), or nullptr when no such nib is registered.
    static QWidget *instantiate(const QString &name);
};

} // namespace platform
