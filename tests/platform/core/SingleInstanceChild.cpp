// A program that becomes the first copy, lets its SingleInstance go as main returns, and whose exit
// handlers then last until its input closes: the test starts other copies while those run.
#include <platform/core/SingleInstance.h>

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Registered before the SingleInstance is made, so it runs after its destructor.
void waitForInputToClose()
{
    say("exiting");
    char byte;
    for (;;) {
        const ssize_t read = ::read(STDIN_FILENO, &byte, 1);
        if (read > 0 || (read < 0 && errno == EINTR))
            continue;
        break;
    }
}

} // namespace

int main()
{
    std::atexit(&waitForInputToClose);
    platform::SingleInstance instance(QStringLiteral("Prog"));
    if (instance.claim(std::nullopt) != platform::SingleInstance::Claim::First) {
        say("not first");
        return 1;
    }
    say("first");
    return 0;
}
