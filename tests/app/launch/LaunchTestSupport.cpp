/*
 * Records what the launch code asks of the screens as short lines of text that tests compare word
 * for word. Calls may come from another thread while the test reads, so the list and the off-main
 * flag share one mutex.
 */
#include "LaunchTestSupport.h"

#include <platform/dispatch/Dispatch.h>

#include <QMutexLocker>

namespace launchtest {

void RecordedPresenter::note(const QString &call)
{
    QMutexLocker lock(&m_mutex);
    // Once set, the flag stays set: a single call off the main thread is enough.
    if (!platform::MainQueue::isCurrent())
        m_offMain = true;
    m_calls.append(call);
}

void RecordedPresenter::popToRoot(bool animated)
{
    note(QStringLiteral("pop %1").arg(animated));
}

void RecordedPresenter::showAlert(const QString &title, const std::optional<QString> &message, const QString &button)
{
    note(QStringLiteral("alert %1|%2|%3").arg(title, message.value_or(QStringLiteral("-")), button));
}

bool RecordedPresenter::pushCardDetail(const svk::CardPtr &card, bool animated)
{
    note(QStringLiteral("push %1 %2 %3")
             .arg(card->systemName(), card->detailURL() ? card->detailURL()->toString(QUrl::FullyEncoded) : QStringLiteral("-"))
             .arg(animated));
    // The push is already noted, so a refused one is counted too.
    return navigationExists;
}

void RecordedPresenter::dismissFrameworkScreens(std::function<void()> done)
{
    note(QStringLiteral("dismiss"));
    // Runs within the call, so "dismiss" always precedes whatever done records.
    if (!dismissalUnderWay && done)
        done();
}

void RecordedPresenter::resetFrameworkDatabase()
{
    note(QStringLiteral("reset"));
}

void RecordedPresenter::askLocationPermission(std::function<void(bool)> answer)
{
    note(QStringLiteral("ask location"));
    pendingPermission = std::move(answer);
}

QStringList RecordedPresenter::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

int RecordedPresenter::count(const QString &prefix) const
{
    int n = 0;
    // Walks the copy calls() returns; holding the mutex here would deadlock, as QMutex is not
    // recursive.
    for (const QString &call : calls())
        n += call.startsWith(prefix) ? 1 : 0;
    return n;
}

bool RecordedPresenter::offMainThread() const
{
    QMutexLocker lock(&m_mutex);
    return m_offMain;
}

} // namespace launchtest
