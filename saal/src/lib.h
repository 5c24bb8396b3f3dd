// The common frame of the library interface: the 513-byte text field, the status rule, the
// key mode and the load-time start-up.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "saal/src/result.h"

namespace saal {

inline constexpr std::size_t kTextLen = 512;

// One text field exchanged with the libraries: 512 characters and a terminating NUL.
class GetSetString {
 public:
  GetSetString() { buf_.fill('\0'); }
  // The first min(length, 512) bytes of text; longer text is cut without error.
  explicit GetSetString(std::string_view text);

  char* data() { return buf_.data(); }
  const char* c_str() const { return buf_.data(); }
  // The bytes up to the first NUL, invalid UTF-8 replaced by U+FFFD. Not trimmed.
  std::string value() const;

 private:
  std::array<char, kTextLen + 1> buf_;
};

// Bytes up to the first NUL with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// Removes Unicode white space from both ends.
std::string trim(std::string_view text);

std::string get_last_error_message();
Status set_key_mode(int mode);
std::optional<std::string> get_asset_directory();
void initialize_time_constants();
void initialize_jpl_ephemeris();
// The load-time start-up: key mode 1, time constants, planetary ephemeris.
void initialize();

// Status rule of the checked wrappers: 0 is success, anything else the last error message.
inline Status check(int status) {
  if (status == 0) return {};
  return err(get_last_error_message());
}

}  // namespace saal
