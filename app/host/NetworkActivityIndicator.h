#pragma once

namespace svk {

// The desktop's stand-in for the phone's status-bar network activity indicator: a busy cursor over
// the app while it is visible. One per process; main thread only.
class NetworkActivityIndicator {
public:
    static NetworkActivityIndicator &shared();

    bool isVisible() const { return m_visible; }
    // Showing it twice shows it once; hiding it once hides it.
    void setVisible(bool visible);

private:
    NetworkActivityIndicator() = default;
    bool m_visible = false;
};

} // namespace svk
