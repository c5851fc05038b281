/*
 * Starts the sandbox as a command-line process: the options are parsed into the settings for the
 * server, the shared session store is tied to its state file if one is given, and the server is
 * bound and then serves. The bound port goes to standard output and failures go to standard error,
 * with exit status 2 for a missing certificate folder and 1 for a failed bind.
 */
#include "SandboxServer.h"
#include "SessionStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// The sandbox keeps no state worth an orderly stop (a state file is written whole at each change);
// waiting for idle keep-alive connections to time out would only slow down every test that stops it.
void exitOnSignal(int)
{
    // _exit may be called from a signal handler, which exit may not: it runs no destructors or
    // atexit handlers and flushes no stdio buffers.
    _exit(0);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local HTTPS back end for development and tests."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption certDir(QStringLiteral("cert-dir"),
                                     QStringLiteral("Folder with server.crt and server.key (scripts/setup)."),
                                     QStringLiteral("dir"));
    const QCommandLineOption certName(QStringLiteral("cert-name"),
                                      QStringLiteral("Base name of the certificate and key in the folder."),
                                      QStringLiteral("name"), QStringLiteral("server"));
    const QCommandLineOption fixtures(QStringLiteral("fixtures"), QStringLiteral("Fixtures folder."),
                                      QStringLiteral("dir"), QStringLiteral(SANDBOX_DEFAULT_FIXTURES));
    const QCommandLineOption stateFile(QStringLiteral("state-file"),
                                       QStringLiteral("Remember the web sessions and registered devices in this file "
                                                      "across runs (without it, they last as long as the process)."),
                                       QStringLiteral("file"));
    parser.addOptions({port, certDir, certName, fixtures, stateFile});
    // Ends the process itself after --help or on an unknown option, so the code below sees only a
    // valid command line.
    parser.process(application);

    if (!parser.isSet(certDir)) {
        std::fprintf(stderr, "sandbox: --cert-dir is required (scripts/setup makes one in the build folder)\n");
        return 2;
    }
    const QDir certs(parser.value(certDir));
    sandbox::Options options;
    // Text that is no number gives 0, which asks for a free port just as the default does.
    options.port = parser.value(port).toInt();
    // With --cert-dir certs and the default name this is certs/server.crt, and the key is
    // certs/server.key.
    options.certificateFile = certs.filePath(parser.value(certName) + QStringLiteral(".crt"));
    options.keyFile = certs.filePath(parser.value(certName) + QStringLiteral(".key"));
    options.fixturesDir = parser.value(fixtures);

    // Loaded before the server exists, so that the first request already finds the remembered
    // sessions and devices.
    if (parser.isSet(stateFile))
        sandbox::SessionStore::shared().useFile(parser.value(stateFile));

    sandbox::SandboxServer server(options);
    const int boundPort = server.bind();
    if (boundPort < 0) {
        std::fprintf(stderr, "sandbox: cannot listen (certificate %s, port %d)\n",
                     qPrintable(options.certificateFile), options.port);
        return 1;
    }
    // Printed only once the bind has succeeded, so whoever started the process can read the real
    // port even when 0 was asked for. The flush is needed because output to a pipe is buffered and
    // serve() comes next.
    std::fprintf(stdout, "%d\n", boundPort);
    std::fflush(stdout);

    std::signal(SIGTERM, exitOnSignal);
    std::signal(SIGINT, exitOnSignal);
    server.serve();
    return 0;
}
