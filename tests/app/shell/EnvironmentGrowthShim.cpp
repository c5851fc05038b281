// Loaded into the app by a test (LD_PRELOAD), it notes each variable added to the process's
// environment (setenv or putenv of a name not there yet) while another thread of the process runs:
// the C library grows the environment by moving it and freeing the old one, under any thread that
// reads it then (the keychain thread's first job reads a dozen variables). A variable given a new
// value in place is not noted.
//
// SVK_ENV_GROWTH_MARK: the file that gets a line for each such variable, with the names of the
// threads that ran.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The process's threads but the calling one, by name.
std::string otherThreads()
{
    std::string names;
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return names;
    const std::string self = std::to_string(::gettid());
    while (dirent *entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.' || self == entry->d_name)
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        char name[32] = {};
        const ssize_t read = ::read(file, name, sizeof(name) - 1);
        ::close(file);
        if (read > 0) {
            name[read - 1] = '\0';
            names += std::string(" ") + name;
        }
    }
    ::closedir(tasks);
    return names;
}

void noteIfGrown(const std::string &name)
{
    const char *mark = std::getenv("SVK_ENV_GROWTH_MARK");
    if (!mark || std::getenv(name.c_str()))
        return;
    const std::string others = otherThreads();
    if (others.empty())
        return;
    const int file = ::open(mark, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    const std::string line = name + " while" + others + '\n';
    [[maybe_unused]] const ssize_t written = ::write(file, line.data(), line.size());
    ::close(file);
}

} // namespace

extern "C" int setenv(const char *name, const char *value, int overwrite)
{
    static auto real = reinterpret_cast<int (*)(const char *, const char *, int)>(::dlsym(RTLD_NEXT, "setenv"));
    noteIfGrown(name);
    return real(name, value, overwrite);
}

extern "C" int putenv(char *string)
{
    static auto real = reinterpret_cast<int (*)(char *)>(::dlsym(RTLD_NEXT, "putenv"));
    const char *equals = std::strchr(string, '=');
    noteIfGrown(equals ? std::string(string, size_t(equals - string)) : std::string(string));
    return real(string);
}
