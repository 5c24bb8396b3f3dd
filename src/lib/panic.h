// A broken invariant (an index out of range, a value or step the system treats as
// impossible). The bindings raise it to Python as PanicException carrying the message.
#pragma once

#include <exception>
#include <string>

namespace orv {

class Panic : public std::exception {
 public:
  explicit Panic(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// "called `Result::unwrap()` on an `Err` value: <debug text>"
inline Panic unwrap_failed(const std::string& debug_text) {
  return Panic("called `Result::unwrap()` on an `Err` value: " + debug_text);
}

}  // namespace orv
