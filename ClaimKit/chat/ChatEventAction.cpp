/*
 * Reads the customer's possible answers from script objects, builds them in code and words the
 * answer bubble. Both ways of making an action share the base class: the fromJson() functions
 * start with readCommonKeys() and give nothing when it fails, while the memberwise constructors
 * hand the common fields to assignCommonFields(). Script reading sets neither a command provider
 * nor hand-off attributes. The bubble's wording depends on the kind: the title by default, the
 * chosen labels for a list, the typed text for a text field.
 */
#include "ClaimKit/chat/ChatEventAction.h"

#include "ClaimKit/chat/EmbedableContentProvider.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace ck {

// The value is ignored, so a kind that does not override this shows its title whatever was chosen.
QString ChatEventActionType::answerText(const QVariant &) const
{
    return title;
}

// The provider decides; it gets the action by reference and so sees the concrete kind, not a
// sliced base.
bool ChatEventActionType::isIncluded(const EmbedableContentProvider &provider) const
{
    return provider.includesAction(*this);
}

QString ChatEventActionType::printedForm() const
{
    // The multi-argument arg() replaces all markers in one pass, so a title that itself contains
    // "%3" is printed unchanged.
    return QStringLiteral("ChatEventAction(id: \"%1\", title: \"%2\", trailingEventId: %3, leadsToModalEvent: %4)")
        .arg(id, title, trailingEventId.value_or(QStringLiteral("nil")),
             leadsToModalEvent ? QStringLiteral("true") : QStringLiteral("false"));
}

// Both required texts are tested before any field is written, so a failed read leaves the action
// as it was. Empty texts pass, since only the type is tested.
bool ChatEventActionType::readCommonKeys(const QJsonObject &json)
{
    const QJsonValue idValue = json.value(QLatin1String("id"));
    const QJsonValue titleValue = json.value(QLatin1String("title"));
    if (!idValue.isString() || !titleValue.isString())
        return false;
    id = idValue.toString();
    title = titleValue.toString();
    // A value that is not a string leaves the id unset, and the action is still accepted.
    const QJsonValue trailing = json.value(QLatin1String("trailingEventId"));
    if (trailing.isString())
        trailingEventId = trailing.toString();
    // For actions built by ChatEventParser::buildActions() this is provisional: the flag is set
    // again there from the event the action leads to.
    const QJsonValue modal = json.value(QLatin1String("leadsToModalEvent"));
    // Scripts write the flag as a boolean or as a number; a number counts by its truth value.
    leadsToModalEvent = modal.isBool() ? modal.toBool() : modal.isDouble() && modal.toDouble() != 0;
    return true;
}

std::shared_ptr<ChatEventAction> ChatEventAction::fromJson(const QJsonObject &json)
{
    auto action = std::make_shared<ChatEventAction>();
    return action->readCommonKeys(json) ? action : nullptr;
}

// A derived constructor cannot name base class fields in its initializer list, so the kinds call
// this from the constructor body. It overwrites all the common fields, including those the caller
// leaves empty.
void ChatEventActionType::assignCommonFields(QString actionId, QString actionTitle, std::optional<QString> trailing,
                                             bool modal, ActionCommandProviderPtr command, std::any handOff, bool isVisible)
{
    id = std::move(actionId);
    title = std::move(actionTitle);
    trailingEventId = std::move(trailing);
    leadsToModalEvent = modal;
    actionCommandProvider = std::move(command);
    commandHandOffAttributes = std::move(handOff);
    visible = isVisible;
}

ButtonInputAction::ButtonInputAction(QString actionId, QString actionTitle, std::optional<QString> trailing,
                                     bool modal, ActionCommandProviderPtr command, std::any handOff, bool isVisible,
                                     QVariant buttonValue)
    : m_value(std::move(buttonValue))
{
    assignCommonFields(std::move(actionId), std::move(actionTitle), std::move(trailing), modal, std::move(command),
                       std::move(handOff), isVisible);
}

std::shared_ptr<ButtonInputAction> ButtonInputAction::fromJson(const QJsonObject &json)
{
    auto action = std::make_shared<ButtonInputAction>();
    if (!action->readCommonKeys(json))
        return nullptr;
    // Only a text is taken over; a number such as 5 leaves the button's value an invalid QVariant,
    // but the button is still returned.
    const QJsonValue value = json.value(QLatin1String("value"));
    if (value.isString())
        action->m_value = value.toString();
    return action;
}

QString ListInputActionType::answerText(const QVariant &value) const
{
    // The exact type is required: QVariant would turn a single string into a one-element list, but
    // here it gives an empty answer.
    if (value.typeId() != QMetaType::QStringList)
        return QString();
    const QStringList chosen = value.toStringList();
    QStringList labels;
    // Walking the entries, not the choice, fixes the order: with entries Door/d and Roof/r, the
    // choice [r, d] gives Door, then Roof. A chosen value without an entry adds nothing.
    for (const ListInputValue &entry : values()) {
        if (chosen.contains(entry.value))
            labels.append(entry.label);
    }
    return labels.join(QLatin1Char('\n'));
}

ListInputAction::ListInputAction(bool isVisible, QString actionId, QString actionTitle, std::optional<QString> trailing,
                                 bool modal, ActionCommandProviderPtr command, std::any handOff,
                                 std::vector<ListInputValue> entries)
    : m_values(std::move(entries))
{
    // The helper takes the visibility last, unlike this constructor, which takes it first.
    assignCommonFields(std::move(actionId), std::move(actionTitle), std::move(trailing), modal, std::move(command),
                       std::move(handOff), isVisible);
}

std::shared_ptr<ListInputAction> ListInputAction::fromJson(const QJsonObject &json)
{
    auto action = std::make_shared<ListInputAction>();
    if (!action->readCommonKeys(json))
        return nullptr;
    const QJsonValue values = json.value(QLatin1String("values"));
    const QJsonArray elements = values.toArray();
    // One element that is no object and the list has no entries at all.
    const bool allObjects = std::all_of(elements.begin(), elements.end(), [](const QJsonValue &v) { return v.isObject(); });
    if (values.isArray() && allObjects) {
        for (const QJsonValue &element : elements) {
            const QJsonObject entry = element.toObject();
            const QJsonValue label = entry.value(QLatin1String("label"));
            const QJsonValue value = entry.value(QLatin1String("value"));
            // An object without both texts is skipped on its own: one complete entry and one
            // lacking its value give a list of one. Adding a bare 5 to the array would leave the
            // list empty.
            if (label.isString() && value.isString())
                action->m_values.push_back({label.toString(), value.toString()});
        }
    }
    // A list without entries is still a valid action; only the common keys can make the read fail.
    return action;
}

QString TextInputActionType::answerText(const QVariant &value) const
{
    // The type test keeps other values from being converted: the number 12 gives an empty text,
    // not "12".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

TextInputAction::TextInputAction(QString actionId, QString actionTitle, std::optional<QString> trailing, bool modal,
                                 ActionCommandProviderPtr command, std::any handOff, bool isVisible,
                                 std::shared_ptr<const ProcessguideValidator> inputValidator)
    : m_validator(std::move(inputValidator))
{
    assignCommonFields(std::move(actionId), std::move(actionTitle), std::move(trailing), modal, std::move(command),
                       std::move(handOff), isVisible);
}

std::shared_ptr<TextInputAction> TextInputAction::fromJson(const QJsonObject &json)
{
    auto action = std::make_shared<TextInputAction>();
    return action->readCommonKeys(json) ? action : nullptr;
}

// Grid actions add no fields to the common ones; the type alone tells them from the other kinds.
std::shared_ptr<GridInputAction> GridInputAction::fromJson(const QJsonObject &json)
{
    auto action = std::make_shared<GridInputAction>();
    return action->readCommonKeys(json) ? action : nullptr;
}

std::shared_ptr<MultiImageInputAction> MultiImageInputAction::fromJson(const QJsonObject &json)
{
    auto action = std::make_shared<MultiImageInputAction>();
    return action->readCommonKeys(json) ? action : nullptr;
}

} // namespace ck
