#pragma once

#include <QTemporaryDir>

#include <memory>

namespace svk::demofolders {

// A demo run's scratch folder in the temporary folder, removed with the object. Its name holds the
// run's process number ("Solvarkin-demo-<pid>-XXXXXX"), so that a later run can tell the folder of
// a run that was killed, and so never removed it, from one still in use.
std::unique_ptr<QTemporaryDir> make();

// Removes the folders that demo runs made whose process no longer lives. Only this user's own
// folders are removed; a link under such a name is left alone, as is anything not named as make()
// names its folders.
void sweepLeftBehind();

} // namespace svk::demofolders
