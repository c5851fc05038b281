// The program's own exit(): any call of exit() in the app's process, other than main's return,
// ends the process at once, as a kill would, running no exit handler and no static destructor.
//
// The libraries the app loads end the process with exit() from whichever thread meets their end:
// libX11's I/O error handler and Qt's X11 platform plugin when the display goes away (a desktop's
// logout, an X server that dies). The C library's exit() runs the atexit handlers and the static
// destructors (ours, Qt's, OpenSSL's) there and then, while the app's other threads (the global
// queues' workers, the network thread, the response cache's save timer, the keychain's thread)
// still run and use what those destroy: they crash. This definition takes its place for every
// caller in the process: the program exports it (--export-dynamic-symbol=exit in
// app/CMakeLists.txt), so that a library loaded later (the X11 platform plugin and what it pulls
// in) binds to it as the libraries the program links do. It writes out what the standard streams
// hold (a last message), then ends the process with the status asked for.
//
// main's return is not a call of this function: the C library's start code calls its own exit(),
// which runs the exit handlers and the static destructors once main's own end (the loopback
// bridge, the window, the network, the application object) has run. What has to survive any other
// end is written as it happens: the response cache saves each answer as it stores it, and the user
// defaults write each change to their file before it returns.
//
// This exit() waits for no other thread: a standard stream that another thread holds (a log line
// blocked on a full pipe) is not written out, as the C library's own exit() would not wait for it.
// The command-line parser's help and errors never come here: main answers them itself.
//
// Linked into the program alone (and a test's program of its own), never into a library.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <unistd.h>

extern "C" void exit(int status) noexcept
{
    for (FILE *stream : {stdout, stderr}) {
        if (::ftrylockfile(stream) == 0) {
            ::fflush_unlocked(stream);
            ::funlockfile(stream);
        }
    }
    ::_exit(status);
}
