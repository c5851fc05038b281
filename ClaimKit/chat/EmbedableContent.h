#pragma once

#include <QImage>
#include <QMap>
#include <QString>

#include <any>
#include <memory>
#include <optional>
#include <vector>

namespace ck {

class CalculatorGridSource;
struct CarCardData;
struct TravelCardData;

using PlaceholderMap = QMap<QString, QString>;

// The text with every placeholder of the map replaced.
QString replacingPlaceholders(const QString &text, const PlaceholderMap &placeholders);

// What prepared content hands over to one action of the same event: texts for the placeholders in
// the action's title and a value for its command.
struct ActionHandOffContent {
    QString actionId;
    std::optional<PlaceholderMap> embedableText;
    std::any commandHandOffAttributes; // empty: none
};

// Content prepared for an event (the type of every provider's result). Its hand-off list goes to
// the event's actions.
class EmbedableContent {
public:
    virtual ~EmbedableContent() = default;
    std::optional<std::vector<ActionHandOffContent>> actionHandOffContent;

    // The content as the data of the view that shows it, typed; each null for content of another
    // kind. A flow's card (ClaimKit/car/CarCardData.h, ClaimKit/travel/TravelCardData.h), the
    // calculator grid's source (ClaimKit/processguide/grid/CalculatorGridSource.h).
    virtual const CarCardData *carCardData() const { return nullptr; }
    virtual const TravelCardData *travelCardData() const { return nullptr; }
    virtual std::shared_ptr<CalculatorGridSource> calculatorGridSource() const { return nullptr; }

protected:
    EmbedableContent() = default;
    explicit EmbedableContent(std::optional<std::vector<ActionHandOffContent>> handOff)
        : actionHandOffContent(std::move(handOff))
    {
    }
};

// Content with placeholder texts for the event's message.
class EmbedableTextContent : public virtual EmbedableContent {
public:
    virtual std::optional<PlaceholderMap> embedableText() const = 0;
};

class EmbedableTextAndImageContent : public EmbedableTextContent {
public:
    virtual std::optional<QImage> image() const = 0;
};

// Content with a component for a custom view (a list of workshops, a status card's data, ...),
// read through the typed accessors above.
class EmbedableCustomComponentContent : public virtual EmbedableContent {
protected:
    EmbedableCustomComponentContent() = default;
    explicit EmbedableCustomComponentContent(std::optional<std::vector<ActionHandOffContent>> handOff)
    {
        actionHandOffContent = std::move(handOff);
    }
};

class TextContent final : public EmbedableTextContent {
public:
    TextContent(std::optional<PlaceholderMap> embedableText,
                std::optional<std::vector<ActionHandOffContent>> actionHandOffContent)
        : m_embedableText(std::move(embedableText))
    {
        this->actionHandOffContent = std::move(actionHandOffContent);
    }
    std::optional<PlaceholderMap> embedableText() const override { return m_embedableText; }

private:
    std::optional<PlaceholderMap> m_embedableText;
};

class TextAndImageContent final : public EmbedableTextAndImageContent {
public:
    TextAndImageContent(std::optional<PlaceholderMap> embedableText, std::optional<QImage> image,
                        std::optional<std::vector<ActionHandOffContent>> actionHandOffContent)
        : m_embedableText(std::move(embedableText)), m_image(std::move(image))
    {
        this->actionHandOffContent = std::move(actionHandOffContent);
    }
    std::optional<PlaceholderMap> embedableText() const override { return m_embedableText; }
    std::optional<QImage> image() const override { return m_image; }

private:
    std::optional<PlaceholderMap> m_embedableText;
    std::optional<QImage> m_image;
};

using EmbedableContentPtr = std::shared_ptr<EmbedableContent>;

} // namespace ck
