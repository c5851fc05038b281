#pragma once

#include <app/launch/LaunchPresenter.h>

#include <platform/defaults/UserDefaults.h>

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace launchtest {

// The screens as the engine sees them: every call recorded, and whether one came off the main
// thread.
class RecordedPresenter : public svk::LaunchPresenter {
public:
    void popToRoot(bool animated) override;
    // At once: these tests load no page.
    void afterPagesCleared(std::function<void()> then) override { then(); }
    void showAlert(const QString &title, const std::optional<QString> &message, const QString &button) override;
    bool pushCardDetail(const svk::CardPtr &card, bool animated) override;
    void dismissFrameworkScreens(std::function<void()> done) override;
    void resetFrameworkDatabase() override;
    void askLocationPermission(std::function<void(bool granted)> answer) override;

    void note(const QString &call);
    QStringList calls() const;
    int count(const QString &prefix) const;
    bool offMainThread() const;

    bool navigationExists = true;
    // A dismissal of the framework's screens already under way: it never calls back.
    bool dismissalUnderWay = false;
    std::function<void(bool)> pendingPermission;

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    bool m_offMain = false;
};

// User defaults in a file of their own, for one test.
struct TemporaryDefaults {
    QTemporaryDir dir;
    std::unique_ptr<platform::UserDefaults> defaults =
        std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
    platform::UserDefaults &operator*() { return *defaults; }
    platform::UserDefaults *operator->() { return defaults.get(); }
};

} // namespace launchtest
