#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <typeinfo>

namespace ck {

// An error of any kind, as the chat's completions carry it. The held value keeps its own type and
// can be asked for with as<E>(); description() is the error's own text.
class AnyError {
public:
    template <typename E>
    AnyError(E error) // NOLINT: implicit on purpose, any error converts
        : m_holder(std::make_shared<Holder<E>>(std::move(error)))
    {
    }

    template <typename E>
    const E *as() const
    {
        auto holder = dynamic_cast<const Holder<E> *>(m_holder.get());
        return holder ? &holder->value : nullptr;
    }
    template <typename E>
    bool is() const
    {
        return as<E>() != nullptr;
    }

    QString description() const { return m_holder->description(); }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        virtual QString description() const = 0;
    };
    template <typename E>
    struct Holder final : HolderBase {
        explicit Holder(E e) : value(std::move(e)) {}
        QString description() const override { return value.description(); }
        E value;
    };
    std::shared_ptr<const HolderBase> m_holder;
};

using OptionalError = std::optional<AnyError>;

// "nil" for no error, else "Optional(" + description + ")": how an optional error is printed.
inline QString printedOptionalError(const OptionalError &error)
{
    return error ? QStringLiteral("Optional(%1)").arg(error->description()) : QStringLiteral("nil");
}

} // namespace ck
