#pragma once

#include <ClaimKit/core/ClaimKitFrameworkDelegate.h>

#include <QList>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>

// The host app as the framework sees it, answering what a test sets and recording what the
// framework tells it.
class TestHost : public ck::ClaimKitFrameworkDelegate {
public:
    QUrl baseURL{QStringLiteral("https://www.solvarkin.test/")};
    ck::HTTPHeaders headers{{"Applikasjon", "TARNVIKAPP"}, {"X-Klient-Navn", "ZevAraDivuda-iOS"},
                            {"token", "hemmelig-token-123"}, {"X-Requested-By", "csrf-abc"}, {"devid", "enhet-42"}};
    bool demo = false;
    // Called with each indicator update, on the thread the framework calls the host on.
    std::function<void(bool)> onIndicator;
    ck::ClaimKitEnvironment env = ck::ClaimKitEnvironment::Test;

    QUrl networkingBaseURL() const override { return baseURL; }
    ck::HTTPHeaders networkingAuthenticationHTTPHeaders() const override
    {
        QMutexLocker lock(&m_mutex);
        return headers;
    }
    // Like the app, the host sends the newest CSRF token with later requests.
    void didUpdateCSRFToken(const QString &token) override
    {
        QMutexLocker lock(&m_mutex);
        m_tokens << token;
        headers.insert(QStringLiteral("X-Requested-By"), token);
    }
    void open(const QUrl &url) override
    {
        QMutexLocker lock(&m_mutex);
        m_opened << url;
    }
    bool canOpen(const QUrl &) override { return true; }
    void networkActivityIndicatorVisible(bool visible) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_indicator << visible;
        }
        if (onIndicator)
            onIndicator(visible);
    }
    // The host's sessions: the headers belong to the present one; signOut() begins the next.
    ck::SessionMark sessionMark() const override { return m_session; }
    bool isPresentSession(ck::SessionMark mark) const override
    {
        m_sessionQuestions += 1;
        // A sign-out set for the n-th answer begins just before it is given.
        if (m_answersBeforeSignOut.fetch_sub(1) == 0)
            m_session += 1;
        return mark == m_session;
    }
    void signOut() { m_session += 1; }
    // The present session is called present `answers` more times; the sign-out begins before the next.
    void signOutAfter(int answers) { m_answersBeforeSignOut = answers; }
    int sessionQuestions() const { return m_sessionQuestions; }
    bool isDemo() override { return demo; }
    ck::ClaimKitEnvironment environment() const override { return env; }

    QStringList tokens() const { QMutexLocker lock(&m_mutex); return m_tokens; }
    QList<QUrl> opened() const { QMutexLocker lock(&m_mutex); return m_opened; }
    QList<bool> indicator() const { QMutexLocker lock(&m_mutex); return m_indicator; }

    // Installs a fresh host as the framework's delegate.
    static std::shared_ptr<TestHost> install()
    {
        auto host = std::make_shared<TestHost>();
        ck::setFrameworkDelegate(host);
        return host;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_tokens;
    QList<QUrl> m_opened;
    QList<bool> m_indicator;
    mutable std::atomic<ck::SessionMark> m_session{1};
    mutable std::atomic<int> m_answersBeforeSignOut{INT_MAX};
    mutable std::atomic<int> m_sessionQuestions{0};
};
