// Result<T>: either a value or an error text, the return type of every operation that can
// fail, from the library wrappers up to the domain code.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace saal {

// A distinct type, so that even a Result<std::string> can tell a value from an error at
// construction.
struct Error {
  std::string text;
};

inline Error err(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  // Implicit constructors let a function return either a T or err(...) directly. Index 0 holds the
  // value and index 1 the error.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // The value accessors on an error, and error() on a value, throw std::bad_variant_access through
  // std::get.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const std::string& error() const { return std::get<1>(v_).text; }
  Error take_error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

// Default-constructed means success with an empty error text. Only the Error constructor clears
// ok_.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : ok_(false), error_(std::move(e.text)) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_; }
  Error take_error() && { return Error{std::move(error_)}; }

 private:
  bool ok_ = true;
  std::string error_;
};

using Status = Result<void>;

}  // namespace saal
