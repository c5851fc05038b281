// The sign-in state's count against the real keychain: a decision taken for a state begins, keeps
// and is carried out only while that state is the present one, and a state noted while a change is
// carried out is never the present one. Each test places the change exactly between a decision and
// its carrying out: in the keep itself, or as the session items' change waits for their lock
// (KnownSessionItems::setBeforeChangeForTesting()), or inside the token's write.
#include <app/session/KeychainManager.h>
#include <app/session/KnownSessionItems.h>
#include <app/session/SignInGeneration.h>
#include <app/session/TokenStore.h>

#include <QtPrinters.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using namespace svk;

namespace signingenerationtest {

// Runs `change` once, at the next change of the sign-in that the session's items carry out, as that
// change waits for their lock; later ones (those `change` makes among them) go on as usual.
class OnceBeforeChange {
public:
    explicit OnceBeforeChange(std::function<void()> change)
    {
        KnownSessionItems::setBeforeChangeForTesting([fired = m_fired, change = std::move(change)] {
            if (!fired->exchange(true))
                change();
        });
    }
    ~OnceBeforeChange() { KnownSessionItems::setBeforeChangeForTesting({}); }
    OnceBeforeChange(const OnceBeforeChange &) = delete;
    OnceBeforeChange &operator=(const OnceBeforeChange &) = delete;

    bool fired() const { return m_fired->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_fired = std::make_shared<std::atomic_bool>(false);
};

class SignInGenerationTest : public ::testing::Test {
protected:
    void SetUp() override { TokenStore::deleteToken(); }
    void TearDown() override
    {
        KnownSessionItems::setBeforeChangeForTesting({});
        TokenStore::deleteToken();
    }
};

// A change decided for a state (a deck's forced logout) begins only while that state is the present
// one, and once.
TEST_F(SignInGenerationTest, ADecisionBeginsOnlyWhileItsStateIsThePresentOne)
{
    const SignInState noted = SignInGeneration::current();
    SignInGeneration::beginChange();
    EXPECT_FALSE(SignInGeneration::beginChangeFrom(noted)) << "began for a state a change had ended";

    const SignInState present = SignInGeneration::current();
    const std::optional<quint64> change = SignInGeneration::beginChangeFrom(present);
    ASSERT_TRUE(change);
    EXPECT_TRUE(SignInGeneration::isLatest(*change));
    EXPECT_FALSE(SignInGeneration::isCurrent(present));
    EXPECT_FALSE(SignInGeneration::beginChangeFrom(present)) << "one decision began twice";
}

// What work begun in a state keeps is kept only within it: a change that begins while it is kept
// takes it back.
TEST_F(SignInGenerationTest, WhatIsKeptIsTakenBackWhenAChangeBeginsWhileItIsKept)
{
    struct Case {
        const char *name;
        bool changeBefore; // a change begins between the state's noting and the keep
        bool changeWhileKept;
        bool kept, ran, takenBack;
    };
    const Case cases[] = {
        {"no change", false, false, true, true, false},
        {"a change begun while it is kept", false, true, false, true, true},
        {"a change begun before", true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SignInState state = SignInGeneration::current();
        if (c.changeBefore)
            SignInGeneration::beginChange();
        bool ran = false;
        bool takenBack = false;
        const bool kept = SignInGeneration::keepWithin(
            state,
            [&] {
                ran = true;
                if (c.changeWhileKept)
                    SignInGeneration::beginChange();
            },
            [&] { takenBack = true; });
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(takenBack, c.takenBack);
    }
}

// The keychain takes the sign-in's changes in the order they began: a change that waits for the
// session items' lock while a later one begins (and here ends) is not carried out.
TEST_F(SignInGenerationTest, AKeychainChangeIsNotCarriedOutOnceALaterChangeHasBegun)
{
    // A sign-in's token, while the customer signs out.
    {
        const OnceBeforeChange signOut([] { TokenStore::deleteToken(); });
        EXPECT_FALSE(TokenStore::storeToken(QStringLiteral("sen-okt")));
        EXPECT_TRUE(signOut.fired());
    }
    EXPECT_FALSE(TokenStore::getToken()) << "the token was written after the later sign-out";
    EXPECT_FALSE(KeychainManager::sharedManager().text(QStringLiteral("token")));

    // A forced logout's deletion, decided for the signed-in state, while a new sign-in stores its token.
    ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("gammel-okt")));
    const std::optional<quint64> logout = SignInGeneration::beginChangeFrom(SignInGeneration::current());
    ASSERT_TRUE(logout);
    bool notesMade = false;
    {
        const OnceBeforeChange signIn([] { TokenStore::storeToken(QStringLiteral("ny-okt")); });
        EXPECT_FALSE(TokenStore::deleteToken(*logout, [&] { notesMade = true; }));
        EXPECT_TRUE(signIn.fired());
    }
    EXPECT_FALSE(notesMade) << "the sign-out's notes were made for a deletion that was not carried out";
    EXPECT_EQ(TokenStore::getToken(), QStringLiteral("ny-okt")) << "the later sign-in's token was deleted";
    EXPECT_EQ(KeychainManager::sharedManager().text(QStringLiteral("token")), QStringLiteral("ny-okt"));
}

// A state noted after a change has begun and before it is carried out (a deck fetch that begins
// between a forced logout's decision and its deletion) reads the token the deletion takes: once the
// deletion has been carried out, that state is past, and nothing decided or kept for it holds.
TEST_F(SignInGenerationTest, AStateNotedBeforeAChangeIsCarriedOutIsPastOnceItHasBeen)
{
    ASSERT_TRUE(TokenStore::storeToken(QStringLiteral("gammel-okt")));
    const std::optional<quint64> logout = SignInGeneration::beginChangeFrom(SignInGeneration::current());
    ASSERT_TRUE(logout);
    const SignInState noted = SignInGeneration::current();
    EXPECT_TRUE(noted.loggedIn);
    EXPECT_TRUE(SignInGeneration::isCurrent(noted)) << "nothing of the change has been carried out yet";

    ASSERT_TRUE(TokenStore::deleteToken(*logout, {}));
    ASSERT_FALSE(TokenStore::getToken());
    EXPECT_FALSE(SignInGeneration::isCurrent(noted)) << "the signed-in state noted before the deletion is current after it";
    EXPECT_FALSE(SignInGeneration::beginChangeFrom(noted)) << "a change decided for the state before the deletion began";
    bool kept = false;
    EXPECT_FALSE(SignInGeneration::keepWithin(noted, [&] { kept = true; }, {}));
    EXPECT_FALSE(kept) << "what work begun signed in brought was kept after the deletion";
}

// A state noted while a sign-in's token is being written (a deck fetch that begins then reads no
// token yet) is never the present one, during the write or after it: a customer's deck answered to
// it, which contradicts it, never forces the new sign-in out, whether its answer comes while the
// token is written or after.
TEST_F(SignInGenerationTest, AStateNotedWhileTheTokenIsWrittenIsNeverCurrent)
{
    enum class Instant { WaitingForTheLock, JustBeforeTheKeychainWrite };
    struct Case {
        const char *name;
        Instant noted;
        bool decidedDuringTheWrite;
    };
    const Case cases[] = {
        {"noted as the write waits for the lock, decided after it", Instant::WaitingForTheLock, false},
        {"noted as the write waits for the lock, decided at once", Instant::WaitingForTheLock, true},
        {"noted just before the keychain's write, decided after it", Instant::JustBeforeTheKeychainWrite, false},
        {"noted just before the keychain's write, decided at once", Instant::JustBeforeTheKeychainWrite, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TokenStore::deleteToken();
        std::optional<SignInState> noted;
        std::optional<quint64> logout; // the deck's forced logout for the noted state
        const auto note = [&] {
            noted = SignInGeneration::current();
            if (c.decidedDuringTheWrite)
                logout = SignInGeneration::beginChangeFrom(*noted);
        };
        std::optional<OnceBeforeChange> waiting;
        std::function<bool()> first; // what the token's write makes first, under the items' lock
        if (c.noted == Instant::WaitingForTheLock)
            waiting.emplace(note);
        else
            first = [&] {
                note();
                return true;
            };
        const bool kept = TokenStore::storeToken(QStringLiteral("ny-okt"), {}, first);
        waiting.reset();
        ASSERT_TRUE(noted);
        EXPECT_FALSE(noted->loggedIn) << "noted after the token was written";
        EXPECT_FALSE(SignInGeneration::isCurrent(*noted)) << "the state noted during the write is current after it";
        if (!c.decidedDuringTheWrite)
            logout = SignInGeneration::beginChangeFrom(*noted);
        // Carried out as the forced logout carries it out, once the write has let go of the lock.
        if (logout)
            TokenStore::deleteToken(*logout, {});
        EXPECT_FALSE(logout) << "a logout decided for the state noted during the write began";
        EXPECT_TRUE(kept);
        EXPECT_EQ(TokenStore::getToken(), QStringLiteral("ny-okt")) << "the sign-in was forced out";
        EXPECT_TRUE(SignInGeneration::current().loggedIn);
    }
}

} // namespace signingenerationtest
