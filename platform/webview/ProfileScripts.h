#pragma once

#include <QString>

namespace platform::web {

// Scripts of the app's own for every page of the engine's default profile (the one the app's web
// views share), whichever view shows it and whenever that view was made: each runs in the main
// frame as the page's document is created, before any script of the page's own. Main thread.
namespace ProfileScripts {

// The world a script runs in: the page's own (it sees the page's variables, the page sees its), or
// the app's, apart from the page's (both see one document and one origin's storage).
enum class World { Page, App };

// Adds the script under `name`, in place of one of that name added before. Pages whose document is
// created from then on run it.
void add(const QString &name, const QString &source, World world);
// Removes the script of that name, if any: pages whose document is created from then on go without.
void remove(const QString &name);
bool contains(const QString &name);

} // namespace ProfileScripts

} // namespace platform::web
