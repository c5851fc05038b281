/*
 * Gives the tracking tests readable QString values in failure messages and a sign-in state they
 * can switch while tracking reads it.
 */
#pragma once

#include "app/tracking/TrackingUserManager.h"

#include <QMap>
#include <QString>

#include <mutex>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Stands in for the session's user manager: what usage tracking reads of the sign-in state.
class SessionState : public svk::TrackingUserManager {
public:
    // Flag and user change under one lock, and the getters return copies, so a reader on another
    // thread never sees a half-written user.
    void set(bool loggedIn, svk::TrackedUser user)
    {
        std::lock_guard lock(m_mutex);
        m_loggedIn = loggedIn;
        m_user = std::move(user);
    }
    bool isLoggedIn() const override
    {
        std::lock_guard lock(m_mutex);
        return m_loggedIn;
    }
    svk::TrackedUser getUser() const override
    {
        std::lock_guard lock(m_mutex);
        return m_user;
    }

private:
    mutable std::mutex m_mutex;
    bool m_loggedIn = false;
    svk::TrackedUser m_user;
};
