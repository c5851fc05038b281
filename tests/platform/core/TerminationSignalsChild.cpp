// A program that quits on termination signals and whose end, once begun, lasts until its input
// closes: the test sends signals while that end is under way.
#include <platform/core/TerminationSignals.h>

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    platform::quitOnTerminationSignals();
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] {
        say("ending");
        char byte;
        for (;;) {
            const ssize_t read = ::read(STDIN_FILENO, &byte, 1);
            if (read > 0 || (read < 0 && errno == EINTR))
                continue;
            break;
        }
        say("ended");
    });
    QTimer::singleShot(0, &application, [] { say("ready"); });
    return application.exec();
}
