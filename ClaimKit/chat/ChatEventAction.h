#pragma once

#include "ClaimKit/chat/ActionCommandProvider.h"
#include "ClaimKit/core/Validation.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <any>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ck {

class ChatEventActionType;
class EmbedableContentProvider;
using ChatEventActionPtr = std::shared_ptr<ChatEventActionType>;

// One answer the customer can give to an event. Actions are values: every hand-out is a copy
// (clone()), and a setter changes only the copy it is called on.
class ChatEventActionType {
public:
    virtual ~ChatEventActionType() = default;
    virtual ChatEventActionPtr clone() const = 0;

    QString id;
    QString title;
    std::optional<QString> trailingEventId;
    ActionCommandProviderPtr actionCommandProvider;
    bool leadsToModalEvent = false;
    bool visible = true;
    std::any commandHandOffAttributes; // empty: none

    // The text of the customer's answer bubble for the chosen value. Default: the title.
    virtual QString answerText(const QVariant &value) const;
    void setVisible(bool isVisible) { visible = isVisible; }
    // The key under which a store finds the action's command: its id.
    const QString &commandProviderKey() const { return id; }
    bool isIncluded(const EmbedableContentProvider &provider) const;
    virtual QString printedForm() const;

protected:
    ChatEventActionType() = default;
    ChatEventActionType(const ChatEventActionType &) = default;
    ChatEventActionType &operator=(const ChatEventActionType &) = default;
    // Reads "id", "title" (required texts), "trailingEventId" and "leadsToModalEvent".
    bool readCommonKeys(const QJsonObject &json);
    // Sets the common fields, for the memberwise constructors of the kinds.
    void assignCommonFields(QString id, QString title, std::optional<QString> trailingEventId, bool leadsToModalEvent,
                            ActionCommandProviderPtr command, std::any commandHandOffAttributes, bool visible);
};

// A plain action, added to a store in code.
class ChatEventAction final : public ChatEventActionType {
public:
    static std::shared_ptr<ChatEventAction> fromJson(const QJsonObject &json);
    ChatEventActionPtr clone() const override { return std::make_shared<ChatEventAction>(*this); }
};

// Button kinds: the answer is the button's value; the answer text is the title.
class ButtonInputActionType : public ChatEventActionType {
public:
    virtual QVariant value() const = 0;
};

class ButtonInputAction final : public ButtonInputActionType {
public:
    ButtonInputAction() = default;
    ButtonInputAction(QString id, QString title, std::optional<QString> trailingEventId, bool leadsToModalEvent,
                      ActionCommandProviderPtr command, std::any commandHandOffAttributes, bool visible,
                      QVariant value);
    static std::shared_ptr<ButtonInputAction> fromJson(const QJsonObject &json);
    ChatEventActionPtr clone() const override { return std::make_shared<ButtonInputAction>(*this); }
    QVariant value() const override { return m_value; }

private:
    QVariant m_value;
};

struct ListInputValue {
    QString label;
    QString value;
};

class ListInputActionType : public ChatEventActionType {
public:
    virtual const std::vector<ListInputValue> &values() const = 0;
    // The labels of the chosen values (a list of strings), in list order, one a line.
    QString answerText(const QVariant &value) const override;
};

class ListInputAction final : public ListInputActionType {
public:
    ListInputAction() = default;
    // The list action declares `visible` first of the shared fields.
    ListInputAction(bool visible, QString id, QString title, std::optional<QString> trailingEventId,
                    bool leadsToModalEvent, ActionCommandProviderPtr command, std::any commandHandOffAttributes,
                    std::vector<ListInputValue> values);
    static std::shared_ptr<ListInputAction> fromJson(const QJsonObject &json);
    ChatEventActionPtr clone() const override { return std::make_shared<ListInputAction>(*this); }
    const std::vector<ListInputValue> &values() const override { return m_values; }
    void setValues(std::vector<ListInputValue> values) { m_values = std::move(values); }

private:
    std::vector<ListInputValue> m_values;
};

// Text kinds: a validator checks the typed answer (process-guide questions give one; script text
// actions have none).
class TextInputActionType : public ChatEventActionType {
public:
    virtual std::shared_ptr<const StringValidateable> validator() const = 0;
    // The entered text when the value is a string, else the empty string.
    QString answerText(const QVariant &value) const override;
};

class TextInputAction final : public TextInputActionType {
public:
    TextInputAction() = default;
    TextInputAction(QString id, QString title, std::optional<QString> trailingEventId, bool leadsToModalEvent,
                    ActionCommandProviderPtr command, std::any commandHandOffAttributes, bool visible,
                    std::shared_ptr<const StringValidateable> validator);
    // Script text actions carry no validator.
    static std::shared_ptr<TextInputAction> fromJson(const QJsonObject &json);
    ChatEventActionPtr clone() const override { return std::make_shared<TextInputAction>(*this); }
    std::shared_ptr<const StringValidateable> validator() const override { return m_validator; }

private:
    std::shared_ptr<const StringValidateable> m_validator;
};

class GridInputAction final : public ChatEventActionType {
public:
    static std::shared_ptr<GridInputAction> fromJson(const QJsonObject &json);
    ChatEventActionPtr clone() const override { return std::make_shared<GridInputAction>(*this); }
};

class MultiImageInputAction final : public ChatEventActionType {
public:
    static std::shared_ptr<MultiImageInputAction> fromJson(const QJsonObject &json);
    ChatEventActionPtr clone() const override { return std::make_shared<MultiImageInputAction>(*this); }
};

} // namespace ck
