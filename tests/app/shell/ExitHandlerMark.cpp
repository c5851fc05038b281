// Loaded into the app by a test (LD_PRELOAD), it shows whether the process's end ran its exit
// handlers: it registers one, before any of the app's or its libraries', which makes the file
// named by SVK_EXIT_HANDLERS_MARK when it runs. The static destructors run from the same list, so
// an end that leaves the file out ran none of them either.
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

void mark()
{
    const char *path = std::getenv("SVK_EXIT_HANDLERS_MARK");
    if (!path)
        return;
    const int file = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0)
        ::close(file);
}

__attribute__((constructor)) void registerMark()
{
    // The app's web engine starts helper processes, which are not to load this library.
    ::unsetenv("LD_PRELOAD");
    std::atexit(mark);
}

} // namespace
