/*
 * Builds cards with defaults, captures what a run prints and observes notifications for the card
 * tests. An Observed counts from its construction, so it must exist before the action that posts.
 */
#pragma once

#include <app/cards/Card.h>

#include <platform/defaults/UserDefaults.h>

#include <QString>
#include <QVariantMap>
#include <QStringList>

#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// Sits in the global namespace beside QString, where gtest finds it by argument-dependent lookup.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace cardstest {

inline svk::CardPtr card(const QString &systemName, const QString &cardUrl = {},
                         const std::optional<QUrl> &detail = std::nullopt, bool allow = false, qint64 priority = 0,
                         const QString &title = QStringLiteral("Kort"))
{
    // Without a cardUrl the address ends in systemName, so differently named cards also differ in
    // their front.
    const QUrl front = cardUrl.isEmpty() ? QUrl(QStringLiteral("https://www.solvarkin.test/kort/") + systemName) : QUrl(cardUrl);
    return std::make_shared<const svk::Card>(title, front, detail, allow, systemName, priority);
}

inline QStringList systemNames(const svk::CardList &cards)
{
    QStringList names;
    for (const auto &c : cards)
        names.append(c->systemName());
    return names;
}

// What the app's log lines print while `run` runs, with logging switched on.
inline std::string logOf(const std::function<void()> &run)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setBool(true, QStringLiteral("loggingEnabled"));
    // gtest allows one stdout capture at a time, so `run` must not call logOf itself.
    testing::internal::CaptureStdout();
    run();
    const std::string text = testing::internal::GetCapturedStdout();
    defaults.removeObjectForKey(QStringLiteral("loggingEnabled"));
    return text;
}

// Records one notification with its userInfo (from any thread).
class Observed {
public:
    explicit Observed(const QString &name);
    ~Observed();
    int count() const;
    // Empty until the first notification has been recorded.
    QVariantMap lastUserInfo() const;
    // `times` is the total since construction: after one notification, waiting for another takes
    // waitFor(2).
    bool waitFor(int times = 1, int timeoutMs = 15000) const;

private:
    struct Private;
    std::shared_ptr<Private> d;
};

} // namespace cardstest
