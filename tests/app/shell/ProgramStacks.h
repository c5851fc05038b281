#pragma once

#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace shelltest {

// Prints the stacks of every thread of a program that is still running (gdb, attached in batch
// mode), so that a test that has to kill it says where it hung.
inline void printStacks(const QProcess &program)
{
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(program.processId()),
                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (!gdb.waitForFinished(120000))
        gdb.kill();
    std::fprintf(stderr, "stacks of the program that did not end:\n%s\n", gdb.readAll().constData());
}

// Ends a program that did not end by itself, with its stacks printed first.
inline void killAfterStacks(QProcess &program)
{
    printStacks(program);
    program.kill();
    program.waitForFinished(10000);
}

} // namespace shelltest
