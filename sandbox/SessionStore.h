#pragma once

#include <QString>

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sandbox {

// What the back end remembers of its customers: the web sessions it has opened and the devices
// registered with their session tokens. Kept in memory, or, once given a file, loaded from it and
// written to it (atomically, readable by the owner alone) at every change, so that a sandbox started
// again on the same file knows the sessions and devices of the run before. Safe to use from the
// server's threads.
class SessionStore {
public:
    // The store of the sandbox process.
    static SessionStore &shared();

    // Loads the file (none, or one that cannot be read, starts empty, with a line on standard error
    // for the latter) and writes every later change to it.
    void useFile(const QString &path);

    bool hasSession(const std::string &session) const;
    // Opens a web session with a fresh random identifier and returns it.
    std::string openSession();
    void endSession(const std::string &session);
    int sessionCount() const;

    // Whether a registered device holds this session token.
    bool knowsToken(const std::string &token) const;
    // `session`: the web session the registration came with (empty: none).
    void registerDevice(const std::string &device, const std::string &name, const std::string &token,
                        const std::string &session = {});
    // A web session opened for a request that a device's session token let in (the ping): it is
    // that device's sign-in's as well.
    void tieSession(const std::string &token, const std::string &session);
    void removeDevice(const std::string &device);
    // A removal of `device` came with the web session `session` (empty: none): noted, in order, with
    // whether that is a web session of the sign-in that registered the device. Not kept in the file.
    void noteRemoval(const std::string &device, const std::string &session);
    struct Removal {
        std::string device;
        bool withSession;
    };
    std::vector<Removal> removals() const;
    // Device identifier -> the name it was registered with.
    std::map<std::string, std::string> deviceNames() const;

    // Forgets every session and device.
    void clear();

private:
    struct Device {
        std::string token;
        std::string name;
        std::set<std::string> sessions; // the web sessions of the sign-in that registered it
    };
    void load();
    void save() const; // with the lock held

    mutable std::mutex m_mutex;
    QString m_file;
    // Oldest first; the oldest go once there are too many, as a back end's sessions expire.
    std::deque<std::string> m_sessions;
    std::map<std::string, Device> m_devices;
    std::vector<Removal> m_removals;
};

} // namespace sandbox
