#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace ck {

// The outcome of an operation: Success with a value or Failure with an error.
template <typename T, typename E>
class Result {
public:
    using Value = T;
    using Error = E;

    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

    // Runs `computation` once; a thrown E becomes a Failure. Other exception types pass through.
    template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<T, F>>>
    static Result from(F &&computation)
    {
        try {
            return success(std::forward<F>(computation)());
        } catch (const E &error) {
            return failure(error);
        }
    }

    bool isSuccess() const { return m_payload.index() == 0; }
    std::optional<T> value() const
    {
        if (isSuccess())
            return std::get<0>(m_payload);
        return std::nullopt;
    }
    std::optional<E> error() const
    {
        if (!isSuccess())
            return std::get<1>(m_payload);
        return std::nullopt;
    }
    // The value of a Success; a Failure throws its stored error.
    T resolve() const
    {
        if (!isSuccess())
            throw std::get<1>(m_payload);
        return std::get<0>(m_payload);
    }

    // `transform` may also throw E, which becomes a Failure.
    template <typename F, typename U = std::invoke_result_t<F, const T &>>
    Result<U, E> map(F &&transform) const
    {
        if (!isSuccess())
            return Result<U, E>::failure(std::get<1>(m_payload));
        try {
            return Result<U, E>::success(std::forward<F>(transform)(std::get<0>(m_payload)));
        } catch (const E &error) {
            return Result<U, E>::failure(error);
        }
    }

    template <typename F, typename R = std::invoke_result_t<F, const T &>>
    R flatMap(F &&transform) const
    {
        if (!isSuccess())
            return R::failure(std::get<1>(m_payload));
        return std::forward<F>(transform)(std::get<0>(m_payload));
    }

    friend bool operator==(const Result &a, const Result &b)
    {
        if (a.isSuccess() && b.isSuccess())
            return a.value() == b.value();
        if (!a.isSuccess() && !b.isSuccess())
            return a.error() == b.error();
        return false;
    }

private:
    template <std::size_t I, typename P>
    Result(std::in_place_index_t<I> index, P &&payload) : m_payload(index, std::forward<P>(payload))
    {
    }

    std::variant<T, E> m_payload;
};

} // namespace ck
