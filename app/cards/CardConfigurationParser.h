#pragma once

#include "app/cards/Card.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

namespace svk {

// The parser's one failure: a card element that misses a required value or breaks its rule.
struct CardConfigurationError : std::exception {
    enum class Type { ConfigError };
    Type type = Type::ConfigError;
    const char *what() const noexcept override { return "CardConfigurationError.ConfigError"; }
};

// Reads a card-deck document (config/cards/card, each card's values in child elements) into the
// ordered list of its cards, all or nothing: bytes that are no UTF-8, a document that is no
// well-formed XML (a truncated download among them) or one invalid card give an empty list after a
// log line; a document without card elements (another root, no cards element) gives an empty list
// and no log line. Elements it does not know are ignored. Keeps no state: any thread may call.
class CardConfigurationParser {
public:
    // One card element as the reader hands it over: its child elements in document order, each with
    // its text (none when the element holds no character data).
    struct CardNode {
        QList<QPair<QString, std::optional<QString>>> children;
        // The text of the first child of that name; none when the child is missing or has no text.
        std::optional<QString> firstText(const QString &name) const;
        bool has(const QString &name) const;
    };

    static CardList parse(const QByteArray &data);
    // The same, and whether the bytes are a deck at all: none when they are not a card-deck
    // document (no UTF-8, no well-formed XML, a document type declaration, a root other than
    // "config"), such as an empty answer, a truncated one or a web page; the deck's cards otherwise,
    // none of them when it has none or an invalid one.
    static std::optional<CardList> parseDeck(const QByteArray &data);
    // The card of one card element; throws CardConfigurationError when it is invalid.
    static CardPtr createSingleCardFromXMLNode(const CardNode &node);

    // The deck's rules for single values, open for the tests.
    // An optional sign and one or more ASCII digits, within 64 bits, not negative.
    static std::optional<qint64> readPriority(const QString &text);
    // After blanks, a sign and leading zeros: true when the text goes on with Y, y, T, t or 1 to 9.
    static bool readBoolean(const QString &text);
    // A non-empty text that makes a valid address under strict URL rules (a blank makes none).
    static std::optional<QUrl> readAddress(const QString &text);
};

} // namespace svk
