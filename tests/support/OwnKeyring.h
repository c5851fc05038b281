#pragma once

// The keyring tests compare the lines their programs print: a failure reads as text.
#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace testsupport {

// A session bus with only a gnome-keyring on it, both in a folder of their own, for a program's
// keychain against a keyring that misbehaves (the program runs as a child on that bus): its bus can be told to refuse every request for a
// secret while it still passes the keyring's writes, its collection can be locked and unlocked, and the keyring
// can be stopped (a daemon that does not answer) and started again (unlocked).
class OwnKeyring {
public:
    OwnKeyring();
    ~OwnKeyring();

    bool started() const { return m_started; }

    // From now on the bus refuses (or passes again) every request for a secret: the keyring's reads.
    bool refuseReads(bool refuse);
    // Locks the collection that new items go to, as a desktop's lock does.
    bool lockDefaultCollection();
    // Unlocks it again, as the customer does at the desktop's prompt: a program on the bus keeps its
    // connection to the keyring (as it does not over a restart()).
    bool unlockDefaultCollection();
    // Ends the keyring and starts it again on its files, unlocked.
    bool restart();
    // Ends the keyring: once this returns, no Secret Service is on the bus.
    bool quit();
    // Starts the keyring (ended by quit()) again on its files, unlocked.
    bool startAgain();
    // Stops the keyring's process where it stands (it takes requests and answers none), or lets it go
    // on. The keyring runs in a process group of its own, so it stays stopped whatever becomes of the
    // group this program runs in.
    bool pause(bool stop);
    // Whether every thread of the keyring's process is stopped (by pause(true)) and not let go on.
    bool stopped() const;
    // For a failed check: that the keyring's process runs, or how it ended and when this program
    // saw it end (what the keyring wrote on standard error went to this program's).
    std::string howTheKeyringEnded() const;

    // Starts `program` on this bus with `arguments`, its home, settings and data in this keyring's
    // folder (programHome()), and the variables of `extra` (a display, say) besides.
    void start(QProcess &child, const QString &program, const QStringList &arguments,
               const QProcessEnvironment &extra = {}) const;
    // The home of the programs started on this bus: their data (XDG_DATA_HOME) is in "data" there.
    QString programHome() const { return path("program"); }
    // Starts `program` with `arguments`, waits for its end and gives the lines it printed; a child
    // that failed gives one line that says how, with what it wrote on standard error.
    QStringList run(const QString &program, const QStringList &arguments) const;

private:
    QString path(const char *name) const;
    bool writeRules(bool refuseReads) const;
    bool startBus();
    bool startKeyring();
    static void end(QProcess &process);
    // A call through the bus to `destination`; its printed reply, none when it failed.
    std::optional<QString> busCall(const QString &destination, QStringList arguments) const;
    bool keyringOnTheBus() const;

    QTemporaryDir m_folder;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    bool m_started = false;
    QElapsedTimer m_clock; // since the keyring's last start
    std::string m_end;
};

} // namespace testsupport
