/*
 * Turns the bytes of a deck into cards in three steps: parseDeck() decodes the UTF-8, readDeck()
 * streams the XML once into plain nodes of child names and texts, and
 * createSingleCardFromXMLNode() checks a node's values and builds the card. The readers for single
 * values answer none for a bad text; where the value is required, the card builder turns that into
 * an exception, which parseDeck() catches and answers with an empty list.
 */
#include "app/cards/CardConfigurationParser.h"

#include "app/shell/Logging.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace svk {

namespace {

const QString kConfig = QStringLiteral("config");
const QString kCards = QStringLiteral("cards");
const QString kCard = QStringLiteral("card");

struct ReadDeck {
    bool wellFormed = true;
    QString root; // the document element's name
    QList<CardConfigurationParser::CardNode> cards;
};

// Streams the document once and keeps only the children of config/cards/card with their text
// (the text of all character data inside the child). A document type declaration is refused: a
// deck never has one, and entity definitions are a way to blow a small document up.
ReadDeck readDeck(const QString &text)
{
    ReadDeck deck;
    QXmlStreamReader reader(text);
    // Names of the open elements, document element first, so its size is the depth: 3 in a card
    // element, 4 in one of its children.
    QStringList path;
    std::optional<QString> childText;
    QString childName;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            deck.wellFormed = false;
            return deck;
        case QXmlStreamReader::StartElement:
            path.append(reader.name().toString());
            if (path.size() == 1)
                deck.root = path.first();
            // The node is made at the start tag, so an empty card element counts too; having no
            // name, it later fails the whole deck.
            if (path.size() == 3 && path.at(0) == kConfig && path.at(1) == kCards && path.at(2) == kCard)
                deck.cards.append(CardConfigurationParser::CardNode());
            else if (path.size() == 4 && path.at(0) == kConfig && path.at(1) == kCards && path.at(2) == kCard) {
                childName = path.at(3);
                // Without the reset an empty element would take over the text of the sibling
                // before it.
                childText.reset();
            }
            break;
        case QXmlStreamReader::Characters:
            // Greater depths count as well, so text in nested markup joins its child: a name
            // holding A and then an inner element holding B reads AB. Blanks between the children
            // sit at depth 3 and are dropped.
            if (path.size() >= 4 && path.at(0) == kConfig && path.at(1) == kCards && path.at(2) == kCard)
                childText = childText.value_or(QString()) + reader.text().toString();
            break;
        case QXmlStreamReader::EndElement:
            // Tested before removeLast(), while the closing element is still on the path; the
            // card's start tag has already added the node that last() returns.
            if (path.size() == 4 && path.at(0) == kConfig && path.at(1) == kCards && path.at(2) == kCard)
                deck.cards.last().children.append({childName, childText});
            path.removeLast();
            break;
        default:
            break;
        }
    }
    // The loop ends on an error too, and a document cut off before its last end tag is one, so
    // truncation shows here.
    deck.wellFormed = !reader.hasError();
    return deck;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

void logInvalidCard(const CardConfigurationParser::CardNode &node)
{
    const LogFunction function("createSingleCardFromXMLNode");
    for (const char *name : {"name", "system-name", "priority", "cardUrl", "alwaysAllowDetail"}) {
        const std::optional<QString> text = node.firstText(QString::fromLatin1(name));
        logInfo(QString::fromLatin1(name) + QStringLiteral(": ") + text.value_or(QStringLiteral("nil")), function);
    }
    logError(QStringLiteral("Throwing an error.."), function);
}

} // namespace

// The first match ends the search even when it has no text: a later child of that name is not
// tried.
std::optional<QString> CardConfigurationParser::CardNode::firstText(const QString &name) const
{
    for (const auto &[childName, text] : children) {
        if (childName == name)
            return text;
    }
    return std::nullopt;
}

bool CardConfigurationParser::CardNode::has(const QString &name) const
{
    for (const auto &child : children) {
        if (child.first == name)
            return true;
    }
    return false;
}

// The characters are checked by hand because toLongLong() alone would accept blanks around the
// number. +7 gives 7 and -0 gives 0; -3 passes the digit loop but fails the value test;
// 9223372036854775808 is one past the range and clears ok.
std::optional<qint64> CardConfigurationParser::readPriority(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// One character after the skipped prefix decides, and the rest is not looked at: +01 is true at
// the 1, 000 runs out of text and is false, no is false at the n.
bool CardConfigurationParser::readBoolean(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i == text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

std::optional<QUrl> CardConfigurationParser::readAddress(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // StrictMode keeps QUrl from repairing a faulty text, as its default tolerant mode would.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

CardPtr CardConfigurationParser::createSingleCardFromXMLNode(const CardNode &node)
{
    const auto fail = [&node]() -> CardPtr {
        logInvalidCard(node);
        throw CardConfigurationError();
    };
    const std::optional<QString> name = node.firstText(QStringLiteral("name"));
    if (!name || name->isEmpty())
        return fail();
    const std::optional<QString> systemName = node.firstText(QStringLiteral("system-name"));
    if (!systemName || systemName->isEmpty())
        return fail();
    const std::optional<QString> priorityText = node.firstText(QStringLiteral("priority"));
    const std::optional<qint64> priority = priorityText ? readPriority(*priorityText) : std::nullopt;
    if (!priority)
        return fail();
    const std::optional<QString> cardUrlText = node.firstText(QStringLiteral("cardUrl"));
    const std::optional<QUrl> cardURL = cardUrlText ? readAddress(*cardUrlText) : std::nullopt;
    if (!cardURL)
        return fail();
    const std::optional<QString> allowText = node.firstText(QStringLiteral("alwaysAllowDetail"));
    if (!allowText)
        return fail();
    // The one optional value: when it is missing or malformed, the card is made without a detail
    // address.
    const std::optional<QString> detailText = node.firstText(QStringLiteral("detailUrl"));
    const std::optional<QUrl> detailURL = detailText ? readAddress(*detailText) : std::nullopt;
    return std::make_shared<const Card>(*name, *cardURL, detailURL, readBoolean(*allowText), *systemName, *priority);
}

CardList CardConfigurationParser::parse(const QByteArray &data)
{
    return parseDeck(data).value_or(CardList());
}

std::optional<CardList> CardConfigurationParser::parseDeck(const QByteArray &data)
{
    const LogFunction function("parse");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // decode() works lazily and the conversion to QString runs it, so hasError() has its answer
    // only after this line.
    const QString text = decoder.decode(data);
    if (decoder.hasError()) {
        logError(QStringLiteral("Feil har oppstått under parsing av data til kortstokk"), function);
        return std::nullopt;
    }
    const ReadDeck deck = readDeck(text);
    if (!deck.wellFormed) {
        logError(QStringLiteral("Feil har oppstått under parsing av data til kortstokk"), function);
        return std::nullopt;
    }
    if (deck.root != kConfig)
        return std::nullopt;
    CardList cards;
    try {
        for (const CardNode &node : deck.cards)
            cards.append(createSingleCardFromXMLNode(node));
    } catch (const CardConfigurationError &) {
        // One bad card drops those already built. The empty list, unlike none, still says that the
        // bytes were a deck.
        logError(QStringLiteral("Feil har oppstått under lasting av kortstokk."), function);
        return CardList();
    }
    return cards;
}

} // namespace svk
