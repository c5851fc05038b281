/*
 * Gives a task's concrete class name without its namespace for log lines.
 */
#include "ClaimKit/core/Task.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ck {

QString Task::typeName() const
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(typeid(*this).name());
    // The demangler allocates with malloc, and free() accepts null after a failure.
    std::free(demangled);
    // "ck::Foo" becomes "Foo".
    const qsizetype separator = name.lastIndexOf(QStringLiteral("::"));
    return separator < 0 ? name : name.mid(separator + 2);
}

} // namespace ck
