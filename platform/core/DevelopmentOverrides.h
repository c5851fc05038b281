#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Run-time settings a development build accepts (from the command line) so that it can talk to the
// local sandbox: host mappings in curl's CONNECT_TO form ("HOST:PORT:CONNECT-HOST:CONNECT-PORT") and
// one extra certificate authority. A production build ignores them. Nothing here turns TLS
// verification off.
struct DevelopmentOverrides {
    QStringList connectTo;
    QString extraCaFile;

    static DevelopmentOverrides &shared();
    // Whether this is a development build, which the app says at start before anything connects.
    // Until it is said the overrides (and SVK_REACHABILITY) are ignored, as in a production build.
    static void setEnabled(bool enabled);
    static bool isEnabled();
    // Returns the entries of `arguments` it did not consume. Only a development build consumes.
    static QStringList consumeArguments(const QStringList &arguments);
};

} // namespace platform
