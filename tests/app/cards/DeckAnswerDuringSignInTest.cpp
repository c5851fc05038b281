// A deck answer that contradicts the signed-out state it was asked in (a customer's deck) arrives
// at each instant of a sign-in's keychain writes: the forced logout it asks for ends the state it
// was asked in, never the sign-in, so the app, the keychain and the back end agree at the end.
#include "HttpsFetch.h"
#include "LateTrafficCheck.h"
#include "SandboxProcess.h"
#include "SessionTestSupport.h"

#include <app/cards/CardStoreFactory.h>
#include <app/session/CurrentDevice.h>
#include <app/session/DeviceRegistrations.h>
#include <app/session/KeychainManager.h>
#include <app/session/SignInGeneration.h>
#include <app/session/StoredPreferences.h>
#include <app/session/TokenController.h>
#include <app/session/TokenStore.h>
#include <app/session/UserManager.h>
#include <app/shell/NotificationNames.h>

#include <platform/dispatch/Dispatch.h>
#include <platform/keychain/KeychainSecretStore.h>

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace svk;
using sessiontest::Backend;
using sessiontest::NotificationRecorder;

namespace deckanswerduringsignintest {

void setDeck(const QString &query)
{
    testsupport::httpsFetch(Backend::shared().baseUrl() + "/__sandbox/kortstokk?" + query, testsupport::SandboxProcess::caFile());
}

// Places the answer after the sign-in's `at`-th keychain write (0: none), on a thread of its own,
// and holds the writer until the answer has either begun its logout or been refused, so that the
// sign-in goes on only then. The wait's limit only ends a test whose answer does neither (it waits
// for the writer, as before).
class AnswerAtWrite {
public:
    AnswerAtWrite(int at, std::function<void()> answer, SignInState askedIn)
        : m_state(std::make_shared<State>())
    {
        m_state->at = at;
        m_state->answer = std::move(answer);
        m_state->askedIn = askedIn;
        const std::shared_ptr<State> state = m_state;
        platform::KeychainSecretStore::setAfterChangeForTesting([state] { State::written(state); });
    }
    ~AnswerAtWrite() { platform::KeychainSecretStore::setAfterChangeForTesting({}); }

    int writes() const { return m_state->writes.load(); }
    bool answered() const { return m_state->done.load(); }
    bool decidedInTime() const { return !m_state->undecided.load(); }

private:
    struct State {
        int at = 0;
        std::function<void()> answer;
        SignInState askedIn;
        std::atomic_int writes{0};
        std::atomic_bool done{false};
        std::atomic_bool undecided{false};
        std::mutex mutex;
        std::condition_variable changed;

        static void written(const std::shared_ptr<State> &self)
        {
            State &s = *self;
            if (++s.writes != s.at)
                return;
            // Decided when the count moved past the state the answer was asked in (its logout began)
            // or it has been handled; once a change has begun, only the latter.
            const bool askedInIsCurrent = SignInGeneration::isCurrent(s.askedIn);
            platform::GlobalQueue::async(platform::QueuePriority::UserInitiated, [self] {
                self->answer();
                std::lock_guard lock(self->mutex);
                self->done = true;
                self->changed.notify_all();
            });
            std::unique_lock lock(s.mutex);
            const bool decided = s.changed.wait_for(lock, std::chrono::seconds(10), [&] {
                return s.done.load() || (askedInIsCurrent && !SignInGeneration::isCurrent(s.askedIn));
            });
            s.undecided = !decided;
        }
    };
    std::shared_ptr<State> m_state;
};

TEST(DeckAnswerDuringSignIn, ALogoutAskedForTheStateBeforeASignInNeverEndsTheSignIn)
{
    UserManager::sharedInstance();
    QTemporaryDir folder;
    const auto factory =
        CardStoreFactory::create(std::make_shared<CardConfigurationFileHandler>(folder.path(), platform::Bundle::main()));
    // The installation's identity is written once, at the process's first sign-in: stored before the
    // first round counts the writes, so that the count is every sign-in's and each later round
    // reaches the write it answers after.
    CurrentDevice::identifierForVendor();
    // The first round counts the sign-in's writes; each later one answers after one of them.
    int writes = 0;
    for (int at = 0; at == 0 || at <= writes; ++at) {
        SCOPED_TRACE(at == 0 ? std::string("no answer") : "the answer after keychain write " + std::to_string(at));
        Backend::shared().startClean();
        TokenStore::deleteToken();
        StoredPreferences preferences;
        preferences.setOwedDeviceRemovals({});
        preferences.setDeviceRequestsInDoubt({});
        preferences.setSessionItemsDeletionOwed({});
        setDeck(QStringLiteral("deck=innlogget"));
        const sessiontest::Reply customersDeck = sessiontest::send(platform::UrlRequest(CardStoreFactory::kortstokkAddress()));
        setDeck(QStringLiteral("reset=1"));
        ASSERT_TRUE(customersDeck.data);
        const SignInState signedOut = SignInGeneration::current();
        ASSERT_FALSE(signedOut.loggedIn);
        Backend::shared().signInOnTheWeb();

        NotificationRecorder recorder({Notification::TOKEN_CREATED, Notification::COULD_NOT_RETRIEVE_TOKEN});
        {
            AnswerAtWrite answer(
                at,
                [&] {
                    factory->hentKortstokkCompletionHandler(DeckFetch{signedOut, false}, customersDeck.data,
                                                            customersDeck.response, customersDeck.error);
                },
                signedOut);
            TokenController::create()->registerDevice();
            ASSERT_TRUE(recorder.waitFor(Notification::TOKEN_CREATED, 1, 30000)) << "the sign-in did not end";
            ASSERT_TRUE(QTest::qWaitFor([&] { return at == 0 || answer.answered(); }, 30000));
            EXPECT_TRUE(answer.decidedInTime()) << "the answer waited for the sign-in's write";
            ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
            if (at == 0)
                writes = answer.writes();
        }
        ASSERT_GE(writes, 2) << "the device and the token";
        EXPECT_EQ(recorder.count(Notification::COULD_NOT_RETRIEVE_TOKEN), 0);

        // Signed in, under the device the back end holds the registration of, and nothing owed.
        const std::optional<QString> token = TokenStore::getToken();
        EXPECT_TRUE(token) << "the sign-in's token was deleted";
        EXPECT_TRUE(KeychainManager::sharedManager().text(QStringLiteral("token"))) << "the keychain holds no token";
        const QString device = DeviceRegistrations::deviceOfSession(token);
        EXPECT_EQ(Backend::shared().registeredDevices(), QStringList{device});
        EXPECT_FALSE(DeviceRegistrations::isOwed(device)) << "the registration is owed its removal while signed in";
        EXPECT_TRUE(UserManager::sharedInstance().isKnownToBeLoggedIn());
    }
    TokenStore::deleteToken();
}

// A deck fetch begun during a sign-in goes with the customer's web session: it speaks for no state
// but the registration's, neither the signed-out state before it nor the one a refusal leaves.
TEST(DeckAnswerDuringSignIn, AFetchBegunDuringASignInThatFailsIsNotCurrentAfterIt)
{
    UserManager::sharedInstance();
    Backend::shared().startClean();
    TokenStore::deleteToken();
    const SignInState before = SignInGeneration::current();
    ASSERT_FALSE(before.loggedIn);

    // Not signed in on the web: the back end refuses the registration.
    NotificationRecorder recorder({Notification::TOKEN_CREATED, Notification::COULD_NOT_RETRIEVE_TOKEN});
    TokenController::create()->registerDevice();
    const SignInState during = SignInGeneration::current();
    EXPECT_FALSE(SignInGeneration::isCurrent(before)) << "the sign-in had not begun as its registration did";
    ASSERT_TRUE(recorder.waitFor(Notification::COULD_NOT_RETRIEVE_TOKEN, 1, 30000));
    ASSERT_TRUE(testsupport::waitUntilNoRequestUnderWay(20000));
    EXPECT_EQ(recorder.count(Notification::TOKEN_CREATED), 0);
    EXPECT_FALSE(SignInGeneration::isCurrent(during)) << "a fetch begun during the refused sign-in is still current";
    EXPECT_FALSE(SignInGeneration::current().loggedIn);
}

} // namespace deckanswerduringsignintest
