/*
 * Checks the chain that carries an answer from an input control up to the chat. A host view builds
 * its control from a nib name, forwards configuration to it and hands it the delegate; a
 * ChatInputView placed as that delegate passes the answer on with itself as sender. A probe
 * control registered as a nib stands in for the real controls, so the tests can see what arrived
 * and trigger an answer.
 */
#include "ClaimKit/ui/input/ChatInputControllerView.h"
#include "ClaimKit/ui/input/ChatInputView.h"
#include "platform/ui/NibRegistry.h"

#include <gtest/gtest.h>

using namespace ck;

namespace {

// A control that remembers what it was configured with and answers with its first action.
class ProbeControl : public ChatInputControllerView {
public:
    void configure(const std::vector<ChatEventActionPtr> &actions, const ChatEventPtr &event) override
    {
        configuredActions = actions;
        configuredEvent = event;
    }
    // An unusual size, so a host that returns it can have got it from this control alone.
    QSize intrinsicContentSize() const override { return QSize(321, 77); }
    // Needs an earlier configure with at least one action, since front() on an empty vector is
    // undefined.
    void answer(const QVariant &value) { reportSelection(configuredActions.front(), value); }

    std::vector<ChatEventActionPtr> configuredActions;
    ChatEventPtr configuredEvent;
};

// Registered during static initialisation, so the name is known before a test asks for it.
const bool probeNib = (platform::NibRegistry::registerNib(QStringLiteral("ProbeControl"), [] { return new ProbeControl; }), true);

struct Answer {
    // Kept to compare identity; the view is not owned.
    ChatInputView *sender = nullptr;
    ChatEventActionPtr action;
    QVariant value;
};

class RecordingInputDelegate : public ChatInputViewDelegate {
public:
    void chatInputViewDidSelect(ChatInputView &view, const ChatEventActionPtr &action, const QVariant &value) override
    {
        answers.push_back({&view, action, value});
    }
    std::vector<Answer> answers;
};

ChatEventActionPtr buttonAction(const QString &id)
{
    return std::make_shared<ButtonInputAction>(id, QStringLiteral("Ja"), std::nullopt, false, nullptr, std::any(), true,
                                               QVariant(QStringLiteral("yes")));
}

} // namespace

TEST(ChatInputView, KindsWithoutAControlHoldAnEmptyHostOfZeroSize)
{
    // These kinds still get a host view, but one with no control inside and an empty identifier.
    // Configuring them must be harmless and leave the size at zero.
    for (auto type : {ChatInputControllType::Grid, ChatInputControllType::CalculatorGrid,
                      ChatInputControllType::MultiImage, ChatInputControllType::None}) {
        ChatInputView view(type, nullptr);
        ASSERT_NE(view.inputControllerView(), nullptr);
        EXPECT_EQ(view.inputControllerView()->contentView(), nullptr);
        EXPECT_TRUE(view.inputControllerView()->controllTypeIdentifier().isEmpty());
        view.configure({buttonAction(QStringLiteral("a"))}, std::make_shared<ChatEvent>());
        EXPECT_EQ(view.intrinsicContentSize(), QSize(0, 0));
    }
    // Built without a kind there is not even a host, and the size must still be zero, not a null
    // access.
    ChatInputView bare;
    EXPECT_EQ(bare.inputControllerView(), nullptr);
    EXPECT_EQ(bare.controllType(), ChatInputControllType::None);
    EXPECT_EQ(bare.intrinsicContentSize(), QSize(0, 0));
}

TEST(ChatInputView, TheKindsNameTheirNibs)
{
    EXPECT_EQ(nibName(ChatInputControllType::ButtonInput), QStringLiteral("ButtonInputControllerView"));
    EXPECT_EQ(nibName(ChatInputControllType::ListInput), QStringLiteral("ListInputControllerView"));
    EXPECT_EQ(nibName(ChatInputControllType::TextInput), QStringLiteral("TextInputControllerView"));
    EXPECT_EQ(nibName(ChatInputControllType::Grid), QString());
    // The lower-case spelling is not recognised and falls back to None.
    EXPECT_EQ(chatInputControllTypeFromString(QStringLiteral("textinput")), ChatInputControllType::None);
}

TEST(ChatInputControllerView, TheHostForwardsToItsControlAndPassesTheAnswerUpTheChain)
{
    ChatInputControllerView host(QStringLiteral("ProbeControl"), nullptr);
    // The probe has no Q_OBJECT macro, so qobject_cast cannot be used on it.
    auto *control = dynamic_cast<ProbeControl *>(host.contentView());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), &host);
    EXPECT_EQ(host.intrinsicContentSize(), QSize(321, 77));

    auto event = std::make_shared<ChatEvent>();
    event->id = QStringLiteral("question");
    host.configure({buttonAction(QStringLiteral("yes"))}, event);
    ASSERT_EQ(control->configuredActions.size(), 1u);
    EXPECT_EQ(control->configuredEvent, event);

    // The host's delegate goes into the control's field, so the control reports straight to it.
    ChatInputView view;
    host.setDelegate(&view);
    EXPECT_EQ(control->delegate(), &view);

    // Renaming the host keeps what it loaded.
    host.setControllTypeIdentifier(QStringLiteral("Other"));
    EXPECT_EQ(host.contentView(), control);

    // A host without a control accepts a configuration and keeps a size of zero.
    ChatInputControllerView plain;
    plain.configure({buttonAction(QStringLiteral("yes"))}, event);
    EXPECT_EQ(plain.intrinsicContentSize(), QSize(0, 0));
}

TEST(ChatInputControllerView, AnAnswerReachesTheChatInputViewsDelegateWithTheViewAsSender)
{
    // A ChatInputView over the probe: built as the real kinds are, through the host.
    ChatInputView view(ChatInputControllType::None, nullptr);
    ChatInputControllerView host(QStringLiteral("ProbeControl"), nullptr);
    auto *control = dynamic_cast<ProbeControl *>(host.contentView());
    host.configure({buttonAction(QStringLiteral("yes"))}, std::make_shared<ChatEvent>());

    // Before the delegate is set the answer is dropped.
    host.setDelegate(&view);
    // The view has no delegate yet. The count of one further down shows that this answer was
    // neither kept nor delivered later.
    control->answer(QStringLiteral("yes"));

    RecordingInputDelegate receiver;
    view.setDelegate(&receiver);
    control->answer(QStringLiteral("yes"));
    ASSERT_EQ(receiver.answers.size(), 1u);
    // The receiver sees the ChatInputView as sender, not the probe or the host between them.
    EXPECT_EQ(receiver.answers[0].sender, &view);
    EXPECT_EQ(receiver.answers[0].action->id, QStringLiteral("yes"));
    EXPECT_EQ(receiver.answers[0].value.toString(), QStringLiteral("yes"));
}

TEST(ChatInputControllerViewDeathTest, ANibThatBuildsNoControlEndsTheProcess)
{
    // Registered before the death check, so the child process knows the name and fails on the kind
    // of widget, not on a missing nib.
    platform::NibRegistry::registerNib(QStringLiteral("NotAControl"), [] { return new QWidget; });
    EXPECT_DEATH(ChatInputControllerView(QStringLiteral("NotAControl"), nullptr),
                 "Failed to instantiate input controller view with controllerIdentifier / nib named NotAControl");
    // The pattern may match any part of the output, so the end of the message is enough.
    EXPECT_DEATH(ChatInputControllerView(QStringLiteral("NoSuchNib"), nullptr), "nib named NoSuchNib");
}
