// Errors as values at module boundaries: a Result holds either a value or an error. The error is
// an Error with a message unless a module names its own record (the URL library's ParseError).
// Header only; any thread.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestrin {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T, class E = Error>
class Result {
 public:
  // A default value, for a result that is filled in place (the URL parser writes into it).
  Result()
    requires std::default_initializable<T>
      : data_(std::in_place_index<0>) {}
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  // The message of an Error; the error record itself for any other error type.
  const auto& error() const {
    if constexpr (std::is_same_v<E, Error>) {
      return std::get<1>(data_).message;
    } else {
      return std::get<1>(data_);
    }
  }

 private:
  std::variant<T, E> data_;
};

template <class E>
class Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const auto& error() const {
    if constexpr (std::is_same_v<E, Error>) {
      return error_->message;
    } else {
      return *error_;
    }
  }

 private:
  std::optional<E> error_;
};

inline Result<void> success() { return {}; }

}  // namespace kestrin
