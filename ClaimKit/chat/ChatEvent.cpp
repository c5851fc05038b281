/*
 * Reads a scripted event from JSON, builds the customer's answer bubble and gives events their
 * text, content and log form. Reading goes through small helpers that turn a wrongly typed value
 * into nothing, so the reader decides field by field whether nothing means rejection, a default or
 * an unset field. Content takes two steps: a provider is attached to a copy of the event, and a
 * later fetch asks that provider and reports through the completion.
 */
#include "ClaimKit/chat/ChatEvent.h"

#include <platform/core/FatalError.h>

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace ck {

namespace {

// A missing key gives an undefined value, which fails every type test below, so missing and
// mistyped keys are treated alike.
QJsonValue value(const QJsonObject &json, ChatEvent::JSONKey key)
{
    return json.value(rawValue(key));
}

// All or nothing: ["a", 1] gives no list rather than ["a"]. An empty array gives an empty list,
// which is not the same as nothing.
std::optional<QStringList> stringArray(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

std::optional<QString> string(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

ChatInputControllType ChatEventType::inputControlType() const
{
    return chatInputControllTypeFromString(controllType);
}

// The separator stands only between lines: "A" and "B" are parted by one blank line, a single line
// stays as it is, and no lines give an empty text.
QString ChatEventType::messageText() const
{
    return messageLines.join(QStringLiteral("\n\n"));
}

ChatEventPtr ChatEventType::attachingContentProvider(const EmbedableContentProviderStore *store) const
{
    // clone() is virtual, so a derived kind keeps its own fields in the copy.
    ChatEventPtr copy = clone();
    if (store)
        copy->embedableContentProvider = store->embedableContentProvider(id);
    return copy;
}

void ChatEventType::fetchEmbedableContent(EmbedableContentProvider::ContentCompletion completion) const
{
    if (!embedableContentProvider) {
        // Runs before this function returns, so the caller's state must be ready when it calls.
        completion(nullptr, std::nullopt);
        return;
    }
    embedableContentProvider->prepareContent(std::move(completion));
}

// Unset action ids print as nil and an empty list as [], so the two can be told apart in a log.
QString ChatEventType::printedForm() const
{
    return QStringLiteral("ChatEvent(id: \"%1\", presentationTypeId: %2, actionIds: %3, continuingEventId: %4, "
                          "contentIdentifier: %5, controllType: %6, visible: %7)")
        .arg(id)
        .arg(rawValue(presentation))
        .arg(actionIds ? QStringLiteral("[%1]").arg(actionIds->join(QStringLiteral(", "))) : QStringLiteral("nil"))
        .arg(continuingEventId.value_or(QStringLiteral("nil")))
        .arg(contentIdentifier.value_or(QStringLiteral("nil")))
        .arg(controllType)
        .arg(visible ? QStringLiteral("true") : QStringLiteral("false"));
}

std::shared_ptr<ChatEvent> ChatEvent::answerBubble(QStringList messageLines, QString id,
                                                   std::optional<QStringList> actionIds,
                                                   std::optional<QString> continuingEventId)
{
    auto event = std::make_shared<ChatEvent>();
    event->id = std::move(id);
    event->messageLines = std::move(messageLines);
    event->actionIds = std::move(actionIds);
    event->continuingEventId = std::move(continuingEventId);
    event->presentation = ChatEventPresentationType::UserAnswerBubble;
    event->contentHeight = 108.0;
    return event;
}

std::shared_ptr<ChatEvent> ChatEvent::fromJson(const QJsonObject &json)
{
    const QJsonValue id = value(json, JSONKey::id);
    const QJsonValue presentation = value(json, JSONKey::presentationTypeId);
    // isDouble() holds for any JSON number, so a fraction gets past this test and is turned away
    // by the next one.
    if (!id.isString() || !presentation.isDouble())
        return nullptr;
    const double number = presentation.toDouble();
    if (std::trunc(number) != number)
        return nullptr; // not an integer
    // Only 0 to 3 name a presentation type; a number beyond the 64-bit range is compared as the
    // number it is, never converted.
    const auto type = std::abs(number) < 0x1p63 ? chatEventPresentationTypeFromRawValue(static_cast<std::int64_t>(number))
                                                 : std::nullopt;
    // A fraction and an unknown integer end differently: 2.5 has already returned nothing, while 7
    // stops the program here.
    if (!type)
        platform::fatalError(QStringLiteral("No ChatEventPresentationType for raw value %1 (event \"%2\")")
                                 .arg(QString::number(number, 'g', QLocale::FloatingPointShortest))
                                 .arg(id.toString()));

    auto event = std::make_shared<ChatEvent>();
    event->id = id.toString();
    event->presentation = *type;
    if (auto lines = stringArray(value(json, JSONKey::messageLines))) {
        // Turns a backslash followed by the letter n, still two characters after JSON decoding,
        // into a real line break.
        for (QString &line : *lines)
            line.replace(QLatin1String("\\n"), QLatin1String("\n"));
        event->messageLines = *lines;
    }
    event->actionIds = stringArray(value(json, JSONKey::actionIds));
    event->continuingEventId = string(value(json, JSONKey::continuingEventId));
    event->contentIdentifier = string(value(json, JSONKey::contentIdentifier));

    // An unset identifier compares unequal to the text, so events without one skip this block.
    if (event->contentIdentifier == QStringLiteral("SingleInputButton")) {
        const QJsonValue settings = json.value(QLatin1String("interfaceSettings"));
        if (settings.isObject()) {
            const QJsonObject object = settings.toObject();
            bool allStrings = true;
            // One value that is not a string, under whatever key, leaves the settings unset but
            // keeps the event. If all values are strings and one of the three keys is absent, the
            // event is rejected.
            for (auto it = object.begin(); it != object.end(); ++it)
                allStrings = allStrings && it.value().isString();
            if (allStrings) {
                QMap<QString, QString> kept;
                for (const char *key : {"inputLabelText", "inputLabelPlaceholder", "buttonText"}) {
                    const QJsonValue value = object.value(QLatin1String(key));
                    if (!value.isString())
                        return nullptr; // a single-input event must give all three texts
                    kept.insert(QLatin1String(key), value.toString());
                }
                event->interfaceSettings = kept;
            }
        }
    }

    // The name is kept as written, without a check; it becomes a control kind only when
    // inputControlType() is called.
    event->controllType = string(value(json, JSONKey::controlType)).value_or(QStringLiteral("ButtonInput"));
    const QJsonValue multiselect = value(json, JSONKey::isMultiselect);
    if (multiselect.isBool())
        event->isMultiselect = multiselect.toBool();
    else if (multiselect.isDouble())
        event->isMultiselect = multiselect.toDouble() != 0;
    // A missing or mistyped entry counts as "String"; only a text that names no type rejects the
    // event.
    const auto dataType = fromRawValue<DataType>(string(value(json, JSONKey::dataType)).value_or(QStringLiteral("String")));
    if (!dataType)
        return nullptr; // names no data type
    event->dataType = *dataType;
    return event;
}

} // namespace ck
