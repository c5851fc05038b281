// A program that quits on termination signals and whose end, once begun, lasts until its input
// closes: the test sends signals while that end is under way. With the argument "question" it is a
// widget application with a question open whose answers are all ordinary buttons: a message box
// with no escape button, which refuses to close.
#include <platform/core/TerminationSignals.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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
    const bool question = argc > 1 && std::strcmp(argv[1], "question") == 0;
    std::unique_ptr<QCoreApplication> application =
        question ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    platform::quitOnTerminationSignals();
    QObject::connect(application.get(), &QCoreApplication::aboutToQuit, [] {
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
    std::unique_ptr<QMessageBox> box;
    if (question) {
        box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("Tilgang til din lokasjon"),
                                            QStringLiteral("Slå på lokasjon i innstillingene."));
        box->addButton(QStringLiteral("Instillinger"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->open();
    }
    QTimer::singleShot(0, application.get(), [] { say("ready"); });
    const int status = application->exec();
    box.reset();
    return status;
}
