// The child process of the claims import kill test: imports the old and the new claims list by
// turns into the store in the folder it is given, for ever, and writes "ready <ms>" once the
// first (old) list is stored, with the time that import took. The test kills it at a random
// moment and looks at what the store holds.
#include "ClaimsLists.h"

#include "ClaimKit/model/DataManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

int main(int argc, char **argv)
{
    // It imports for ever: it must end with the test that started it, however that ends.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        return 1;
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: claims_import_child <documents folder>\n");
        return 2;
    }
    auto &manager = ck::DataManager::sharedManager();
    manager.setApplicationDocumentsDirectory(QString::fromLocal8Bit(argv[1]));

    QElapsedTimer first;
    first.start();
    bool newList = false;
    std::function<void()> importNext;
    importNext = [&] {
        manager.importClaims(claimslists::list(newList), [&](const std::optional<ck::RequestError> &error) {
            if (error) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(error->description()));
                QCoreApplication::exit(1);
                return;
            }
            if (!newList && first.isValid()) {
                std::printf("ready %lld\n", static_cast<long long>(first.elapsed()));
                std::fflush(stdout);
                first.invalidate();
            }
            newList = !newList;
            importNext();
        });
    };
    importNext();
    return application.exec();
}
