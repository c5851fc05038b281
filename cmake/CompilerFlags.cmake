# Compiler flags shared by every tree: the suite's, the benchmarks' and the fuzz targets'.

add_compile_options(-Wall -Wextra)
# Warnings are errors, so that a new warning stops the build instead of hiding in the log; in every
# tree, so that a developer's compile lines are CI's and the compiler cache serves the one from the
# other. The benchmarks' Release tree turns it off (scripts/bench): the optimiser's own warnings
# must not stop a measure.
option(SVK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
if(SVK_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# The paths the compiler writes into objects are relative to the clone: __FILE__ (in test failures
# and log lines) and the debug information name "platform/net/UrlCache.cpp", not the folder the
# clone happens to be in. Two clones in different folders then compile the same text, and the
# compiler cache (scripts/env.sh sets its base directory to the clone) serves the second from what
# the first left. This counts for the unity batches most: they include their files by absolute
# path, which the cache's base directory does not reach. A debugger started in the clone's folder
# finds the sources.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

# A Debug build carries line tables and function names only (-g1): a failing test's stack trace, a
# sanitizer's report and a debugger's breakpoints and backtraces keep their files and lines, and
# the compile skips the types and locals of every template instance, a fifth of a test program's
# compile. SVK_FULL_DEBUG_INFO gives a debugger the locals (-g).
option(SVK_FULL_DEBUG_INFO "Full debug information in a Debug build (-g), rather than line tables (-g1)" OFF)
if(NOT SVK_FULL_DEBUG_INFO)
  set(CMAKE_CXX_FLAGS_DEBUG "-g1")
endif()
