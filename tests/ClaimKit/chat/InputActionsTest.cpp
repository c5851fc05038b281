/*
 * Pins down how the chat's button, list and text input actions are built, from constructor
 * arguments and from JSON, and how input kinds map to names. The tests need no server or reporter.
 * They concentrate on the lenient side of reading: which malformed values empty a list, drop one
 * entry or count as false.
 */
#include "ChatTestSupport.h"

#include "ClaimKit/chat/ChatEventAction.h"
#include "ClaimKit/chat/ChatInputControllType.h"
#include "ClaimKit/processguide/document/ProcessguideValidator.h"

#include <gtest/gtest.h>

using namespace ck;
using chattest::json;

TEST(InputActions, TheMemberwiseConstructorsKeepEveryField)
{
    // Held through a pointer to const, which is what allows several actions to share one validator
    // without one changing it for the others.
    auto validator = std::make_shared<const ProcessguideValidator>(
        QStringLiteral("RegularExpressionValidator"), QStringLiteral("^[0-9]+$"), std::nullopt, DataType::Integer, nullptr);
    const TextInputAction text(QStringLiteral("Q12"), QString(), QStringLiteral("next"), false, nullptr, std::any(),
                               true, validator);
    EXPECT_EQ(text.id, QStringLiteral("Q12"));
    EXPECT_EQ(text.trailingEventId, QStringLiteral("next"));
    EXPECT_EQ(text.validator(), validator);
    // A copy shares the read-only validator.
    EXPECT_EQ(std::static_pointer_cast<TextInputAction>(text.clone())->validator(), validator);
    // JSON without a validator gives a null pointer, so code that uses validator() has to expect
    // null.
    EXPECT_EQ(TextInputAction::fromJson(json(R"({"id": "t", "title": "Skriv"})"))->validator(), nullptr);

    const ListInputAction list(false, QStringLiteral("Q3"), QStringLiteral("Velg"), std::nullopt, true, nullptr,
                               std::any(), {{QStringLiteral("Ja"), QStringLiteral("1")}});
    // The two flags are given opposite values, false for visible and true for leadsToModalEvent,
    // so mixing them up in the constructor would fail here.
    EXPECT_FALSE(list.visible);
    EXPECT_TRUE(list.leadsToModalEvent);
    ASSERT_EQ(list.values().size(), 1u);
    EXPECT_EQ(list.values()[0].label, QStringLiteral("Ja"));
}

// Two levels of bad input: an element that is not an object, "To", empties the whole list, while
// an object with a value of the wrong type, the number 2, loses only itself.
TEST(InputActions, AListWithAnEntryThatIsNoObjectHasNoEntries)
{
    auto list = ListInputAction::fromJson(json(R"({"id": "l", "title": "Liste", "values": [
        {"label": "En", "value": "1"}, "To"]})"));
    // The action is still made; only its entries are gone.
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->values().empty());
    auto skipped = ListInputAction::fromJson(json(R"({"id": "l", "title": "Liste", "values": [
        {"label": "En", "value": "1"}, {"label": "To", "value": 2}]})"));
    ASSERT_EQ(skipped->values().size(), 1u);
}

// Goes both ways for the listed kinds: from kind to nib name, and from the raw string back to the
// same kind.
TEST(InputActions, EveryKindNamesItsControlsNib)
{
    // Kinds without a control view of their own give an empty name, not an error.
    const std::pair<ChatInputControllType, const char *> kinds[] = {
        {ChatInputControllType::ButtonInput, "ButtonInputControllerView"},
        {ChatInputControllType::ListInput, "ListInputControllerView"},
        {ChatInputControllType::TextInput, "TextInputControllerView"},
        {ChatInputControllType::Grid, ""},
        {ChatInputControllType::CalculatorGrid, ""},
        {ChatInputControllType::MultiImage, ""},
        {ChatInputControllType::None, ""},
    };
    for (const auto &[kind, nib] : kinds) {
        EXPECT_EQ(nibName(kind), QLatin1String(nib)) << rawValue(kind).toStdString();
        EXPECT_EQ(chatInputControllTypeFromString(rawValue(kind)), kind);
    }
    // An unknown string falls back to None. "Button" is close to a real kind, which shows that
    // near matches are not accepted.
    EXPECT_EQ(chatInputControllTypeFromString(QStringLiteral("Button")), ChatInputControllType::None);
}

// The same rule must hold for all three action types, so each flag is read through each of them.
TEST(InputActions, TheModalFlagIsABooleanOrANumberByItsTruthValue)
{
    // Any number other than zero is true, including 2.5 and -1. The text "true" in quotes is a
    // string and therefore false, as is null.
    const std::pair<const char *, bool> cases[] = {
        {"true", true}, {"1", true}, {"2.5", true}, {"-1", true},
        {"false", false}, {"0", false}, {"\"true\"", false}, {"null", false},
    };
    for (const auto &[flag, expected] : cases) {
        // The flag is inserted without added quotes, so that 1 stays a number and true a boolean
        // in the JSON.
        const QByteArray object = QByteArray(R"({"id": "a", "title": "A", "leadsToModalEvent": )") + flag + "}";
        EXPECT_EQ(ButtonInputAction::fromJson(json(object.constData()))->leadsToModalEvent, expected) << flag;
        EXPECT_EQ(ListInputAction::fromJson(json(object.constData()))->leadsToModalEvent, expected) << flag;
        EXPECT_EQ(TextInputAction::fromJson(json(object.constData()))->leadsToModalEvent, expected) << flag;
    }
    // A missing key reads as false.
    EXPECT_FALSE(ButtonInputAction::fromJson(json(R"({"id": "a", "title": "A"})"))->leadsToModalEvent);
}
