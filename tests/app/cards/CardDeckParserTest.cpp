/*
 * Feeds small deck documents to CardConfigurationParser and checks the cards, their values and the
 * logged lines. cardXml builds one card and deck wraps the cards in a whole document, so a case
 * can spoil a single element and leave the rest valid. A deck is taken whole or not at all: one
 * unacceptable card, or XML that cannot be read, gives an empty list and an error in the log. The
 * last test runs the parser on the deck in the bundle instead.
 */
#include "CardsTestSupport.h"

#include <app/cards/CardConfigurationParser.h>
#include <app/session/UserModelParser.h>
#include <app/shell/Constants.h>

#include <platform/bundle/Bundle.h>

using namespace svk;
using cardstest::logOf;
using cardstest::systemNames;

namespace {

// One card element; a null value leaves that element out.
QString cardXml(const char *systemName, const char *priority = "10", const char *allow = "false",
                const char *detail = nullptr, const char *name = "Kort", const char *cardUrl = "https://www.solvarkin.test/k")
{
    QString xml = QStringLiteral("<card>");
    // Only null skips an element; an empty string still writes it with no text, so "missing" and
    // "empty" are separate cases. Values go in unescaped, so a caller must escape an ampersand
    // itself.
    const auto add = [&xml](const char *element, const char *value) {
        if (value)
            xml += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(element), QString::fromUtf8(value));
    };
    add("name", name);
    add("system-name", systemName);
    add("priority", priority);
    add("cardUrl", cardUrl);
    add("alwaysAllowDetail", allow);
    add("detailUrl", detail);
    return xml + QStringLiteral("</card>");
}

// The user text lands after the cards element but still inside config, which lets a case add a
// sibling of the cards.
QByteArray deck(const QString &cards, const QString &user = {})
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><cards>") + cards
            + QStringLiteral("</cards>") + user + QStringLiteral("</config>"))
        .toUtf8();
}

// The two failures differ in the log: the first line is for bytes that cannot be read as an
// acceptable document, the second for a readable deck holding a card with a missing or invalid
// value.
const char parseLine[] = "Feil har oppstått under parsing av data til kortstokk";
const char loadLine[] = "Feil har oppstått under lasting av kortstokk.";

} // namespace

TEST(CardDeckParser, DocumentsAndTheirOutcome)
{
    // The priorities 30, 10 and 20 are out of order on purpose: sorting would give b, c, a or a,
    // c, b, so a, b, c proves document order.
    const QString valid = cardXml("a", "30") + cardXml("b", "10") + cardXml("c", "20");
    const QByteArray whole = deck(valid);
    struct Case {
        const char *what;
        QByteArray xml;
        QStringList cards;
        const char *log; // the error line, or "" for none
    };
    // Both cut documents still hold complete cards, yet must give none. Dropping 20 bytes stops
    // inside the closing tag of card c, since the last three closing tags take 7 + 8 + 9 = 24
    // bytes. The first card starts at offset 53, so the search from 60 finds card b, and 30 bytes
    // further on is still within it.
    const Case cases[] = {
        {"document order, whatever the priorities", whole, {"a", "b", "c"}, ""},
        {"the same priority twice", deck(cardXml("a", "5") + cardXml("b", "5")), {"a", "b"}, ""},
        {"no card elements", deck({}), {}, ""},
        {"no cards element", "<config><user/></config>", {}, ""},
        {"another root", "<kortstokk><cards>" + cardXml("a").toUtf8() + "</cards></kortstokk>", {}, ""},
        {"cards outside config/cards", "<config>" + cardXml("a").toUtf8() + "</config>", {}, ""},
        {"truncated download", whole.left(whole.size() - 20), {}, parseLine},
        {"cut inside a card", whole.left(whole.indexOf("<card>", 60) + 30), {}, parseLine},
        {"not UTF-8", deck(cardXml("a")).replace("Kort", "K\xf8rt"), {}, parseLine},
        {"empty bytes", QByteArray(), {}, parseLine},
        {"a document type with entities", "<!DOCTYPE config [<!ENTITY a \"aaaaaaaa\">]>" + whole, {}, parseLine},
        {"empty name fails the whole deck", deck(cardXml("a") + cardXml("b", "1", "true", nullptr, "")), {}, loadLine},
        {"missing system-name", deck(cardXml(nullptr)), {}, loadLine},
        {"missing alwaysAllowDetail", deck(cardXml("a", "1", nullptr)), {}, loadLine},
        {"missing priority", deck(cardXml("a", nullptr)), {}, loadLine},
        {"missing cardUrl", deck(cardXml("a", "1", "true", nullptr, "Kort", nullptr)), {}, loadLine},
        {"cardUrl with a blank", deck(cardXml("a", "1", "true", nullptr, "Kort", "https://www.solvarkin.test/a b")), {}, loadLine},
        {"unknown elements and kinds are ignored",
         deck(QStringLiteral("<banner><card>x</card></banner>") + cardXml("a").replace("<card>", "<card><kind>video</kind>")
              + QStringLiteral("<card-v2/>"),
              QStringLiteral("<ekstra/>")),
         {"a"}, ""},
        {"CDATA text", deck(cardXml("a").replace("<name>Kort</name>", "<name><![CDATA[Bil & båt]]></name>")), {"a"}, ""},
    };
    for (const Case &c : cases) {
        CardList cards;
        // The cards are assigned inside the lambda so that the list and the log come from the same
        // parse.
        const std::string log = logOf([&] { cards = CardConfigurationParser::parse(c.xml); });
        EXPECT_EQ(systemNames(cards), c.cards) << c.what;
        if (*c.log)
            EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
        else
            EXPECT_EQ(log.find("🔴"), std::string::npos) << c.what << ": " << log;
    }
}

TEST(CardDeckParser, ValuesOfACard)
{
    // Card a has a signed priority, a blank before its boolean and an escaped ampersand. Cards b
    // and c differ in detailUrl: empty in one, invalid in the other. Neither fails the deck, while
    // an invalid cardUrl does.
    const CardList cards = CardConfigurationParser::parse(deck(
        cardXml("a", "+5", " T", "https://www.solvarkin.test/d?x=1", "Bil &amp; båt") + cardXml("b", "-0", "0", "")
        + cardXml("c", "7", "no", "ikke en adresse med mellomrom")));
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->title(), QString::fromUtf8("Bil & båt"));
    EXPECT_EQ(cards[0]->priority(), 5);
    EXPECT_TRUE(cards[0]->alwaysAllowDetail());
    EXPECT_EQ(cards[0]->detailURL(), QUrl("https://www.solvarkin.test/d?x=1"));
    EXPECT_EQ(cards[0]->cardURL(), QUrl("https://www.solvarkin.test/k"));
    EXPECT_EQ(cards[1]->priority(), 0);
    EXPECT_FALSE(cards[1]->detailURL()) << "an empty detailUrl gives no detail page";
    EXPECT_FALSE(cards[2]->detailURL()) << "an invalid detailUrl gives no detail page";

    // A failing card logs its five raw values before the error.
    const std::string log = logOf([] { CardConfigurationParser::parse(deck(cardXml("a", "-1"))); });
    // The priority is logged as the raw text "-1", although it is refused as a number. The
    // detailUrl is not among the five.
    for (const char *line : {"name: Kort", "system-name: a", "priority: -1", "cardUrl: https://www.solvarkin.test/k",
                             "alwaysAllowDetail: false", "Throwing an error.."})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
}

TEST(CardDeckParser, PriorityAndBooleanRules)
{
    // An empty optional means the text is refused. Blanks are not trimmed, and the largest qint64
    // is accepted while one more is refused instead of wrapping round.
    const std::pair<const char *, std::optional<qint64>> priorities[] = {
        {"0", 0}, {"+5", 5}, {"-0", 0}, {"007", 7}, {"9223372036854775807", 9223372036854775807LL},
        {"-1", {}}, {"5 ", {}}, {" 5", {}}, {"fem", {}}, {"", {}}, {"+", {}}, {"5.0", {}}, {"9223372036854775808", {}},
        {"\u0665", {}}, // an Arabic-Indic five is no ASCII digit
    };
    for (const auto &[text, value] : priorities)
        EXPECT_EQ(CardConfigurationParser::readPriority(QString::fromUtf8(text)), value) << text;

    // The start of the text decides: after leading blanks, a sign and zeros, a t, a y or a digit
    // from 1 to 9 gives true. So "+007" is true, "00" is false, and "-1" is true here though
    // refused as a priority.
    for (const char *yes : {"true", "YES", "y", "T", "1", "9", "  t", "-1", "+007", "0009"})
        EXPECT_TRUE(CardConfigurationParser::readBoolean(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"false", "no", "0", "", "   ", "00", "nei", "sann"})
        EXPECT_FALSE(CardConfigurationParser::readBoolean(QString::fromLatin1(no))) << no;
}

TEST(CardDeckParser, TheShippedDeckHoldsACardOfEachKind)
{
    const auto data = platform::Bundle::main().dataForResource(QStringLiteral("ikke-innlogget-kortstokk"), QStringLiteral("xml"));
    ASSERT_TRUE(data);
    const CardList cards = CardConfigurationParser::parse(*data);
    // Stops the test on a mismatch, since the checks below index the cards up to 4.
    ASSERT_EQ(systemNames(cards), QStringList({"innlogging-utlogging", "velkommen", "reisekort", "bank", "kontakt"}));
    EXPECT_FALSE(cards[0]->detailURL());
    EXPECT_TRUE(cards[1]->alwaysAllowDetail() && cards[1]->detailURL());
    EXPECT_TRUE(!cards[2]->alwaysAllowDetail() && cards[2]->detailURL());
    EXPECT_FALSE(cards[4]->detailURL());
    for (const CardPtr &c : cards)
        EXPECT_EQ(c->cardURL().host(), Constants::WEB_HOST()) << "the build's web host";
    // The user parser reads the same bytes as the card parser, so one document serves both.
    EXPECT_TRUE(UserModelParser::parse(*data).partref().isEmpty()) << "a signed-out deck names no customer";
}
