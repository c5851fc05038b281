#pragma once

namespace testsupport {

// Runs the GoogleTest program once the main has made its application object.
int runTests(int &argc, char **argv);

} // namespace testsupport
