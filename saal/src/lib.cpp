/*
 * Provides the fixed text buffer, UTF-8 repair and trimming, error-message retrieval and process
 * start-up used by the engine wrappers. Text returned by the engine is NUL-terminated bytes that
 * need not be valid UTF-8. value() and lossy_utf8 therefore pass it through utf8_seq_len, which
 * applies the standard UTF-8 byte ranges and reports how many bytes an invalid sequence spans.
 * Start-up sets the key mode first, and only if that succeeds loads the time constants and then
 * the planetary ephemeris. Each comes from a file in the asset directory and is skipped without a
 * message when that file is absent.
 */
#include "saal/src/lib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "saal/src/astro.h"
#include "saal/src/time.h"
#include "saalengine/dllmain.h"

namespace saal {

// Zero-filled first, so buf_[512] and the byte after the copied text are always NUL. For example,
// 600 bytes of text copy 512 and stay terminated.
GetSetString::GetSetString(std::string_view text) {
  buf_.fill('\0');
  std::size_t n = text.size() < kTextLen ? text.size() : kTextLen;
  std::memcpy(buf_.data(), text.data(), n);
}

// strlen stops at the first NUL, so anything the engine left after it is ignored.
std::string GetSetString::value() const {
  return lossy_utf8(std::string_view(buf_.data(), std::strlen(buf_.data())));
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 if it is invalid (the
// maximal invalid prefix is then replaced by one U+FFFD, as the common lossy decoders do).
std::size_t utf8_seq_len(std::string_view s, std::size_t i, std::size_t* invalid_len) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  *invalid_len = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // Lead bytes C2..DF start two-byte sequences. C0 and C1 could only encode overlong forms, so
  // they fall through to the invalid branch with 0x80..0xC1 and 0xF5..0xFF.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // After E0 the second byte must be at least A0, which excludes overlong three-byte forms.
    // After ED it may be at most 9F, which excludes UTF-16 surrogates.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    // After F0 the second byte must be 90 or more, excluding overlong four-byte forms. After F4 it
    // may be at most 8F, excluding anything above U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Only the first continuation byte uses the narrowed lo..hi bounds; later ones accept 80..BF. On
  // a bad byte at offset k, the k bytes before it form the invalid prefix. For example, E2 82 41
  // gives invalid_len 2, so lossy_utf8 emits one U+FFFD and resumes at 41.
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      *invalid_len = k;
      return 0;
    }
    unsigned char cc = b(i + k);
    unsigned char l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
    if (cc < l || cc > h) {
      *invalid_len = k;
      return 0;
    }
  }
  return need + 1;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Expects len from utf8_seq_len at the same offset, so the bytes are already valid. The masks
// strip the lead byte's length bits and each continuation byte's 10 prefix.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  if (len == 1) return b(i);
  if (len == 2) return ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
  if (len == 3) return ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
  return ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
         (b(i + 3) & 0x3F);
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad = 1;
    std::size_t n = utf8_seq_len(bytes, i, &bad);
    if (n == 0) {
      // The three-byte UTF-8 encoding of U+FFFD, standing for all bad bytes of the invalid prefix.
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string trim(std::string_view text) {
  // Decode into (offset, length) code points, then drop white space from both ends.
  std::size_t begin = 0, end = text.size();
  // Stops at the first invalid sequence, so white space after a malformed byte is kept.
  while (begin < end) {
    std::size_t bad = 1;
    std::size_t n = utf8_seq_len(text, begin, &bad);
    if (n == 0 || !is_unicode_space(decode_at(text, begin, n))) break;
    begin += n;
  }
  // Steps back over at most three continuation bytes to the last lead byte. If the sequence found
  // there does not end exactly at end, the tail is malformed and trimming stops.
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4)
      --start;
    std::size_t bad = 1;
    std::size_t n = utf8_seq_len(text, start, &bad);
    if (n == 0 || start + n != end || !is_unicode_space(decode_at(text, start, n))) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

// The engine writes into the zeroed 513-byte buffer. The text comes back with invalid bytes
// replaced but not trimmed.
std::string get_last_error_message() {
  GetSetString buf;
  GetLastErrMsg(buf.data());
  return buf.value();
}

Status set_key_mode(int mode) { return check(SetAllKeyMode(mode)); }

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t bad = 1;
    std::size_t n = utf8_seq_len(s, i, &bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Any successful stat counts, whether the path names a file or a directory.
bool has_metadata(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The asset file named `name`, if there is an asset directory holding it and its path
// can be handed to the libraries.
std::optional<std::string> asset_file(const char* name) {
  auto dir = get_asset_directory();
  if (!dir) return std::nullopt;
  std::string path = (std::filesystem::path(*dir) / name).string();
  if (!has_metadata(path)) return std::nullopt;
  // Checked because the path reaches the engine as NUL-terminated text, where an embedded NUL
  // would cut it short.
  if (!valid_utf8(path) || path.find('\0') != std::string::npos) {
    std::fprintf(stderr, "orvantis: skipping asset file with a path that is not UTF-8\n");
    return std::nullopt;
  }
  return path;
}

}  // namespace

std::optional<std::string> get_asset_directory() {
  // The environment variable is used only when it is valid UTF-8 and names something that exists.
  // Otherwise the directory of the running executable is used.
  if (const char* env = std::getenv("SAAL_ASSET_DIRECTORY")) {
    std::string dir(env);
    if (valid_utf8(dir) && has_metadata(dir)) return dir;
  }
  char exe[4096];
  // readlink does not add a NUL, so the returned count n gives the length. One byte of the buffer
  // is kept spare.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::filesystem::path p(std::string(exe, static_cast<std::size_t>(n)));
    if (p.has_parent_path()) return p.parent_path().string();
  }
  return std::nullopt;
}

void initialize_time_constants() {
  auto path = asset_file("time_constants.dat");
  if (!path) return;
  auto st = time::load_constants(*path);
  if (!st) {
    // Nothing can be reported to a caller this early: say so on standard error and go on
    // with the built-in leap seconds, UT1 = UTC and no polar motion.
    std::fprintf(stderr, "orvantis: time constants '%s' not loaded: %s\n", path->c_str(),
                 st.error().c_str());
  }
}

void initialize_jpl_ephemeris() {
  auto path = asset_file("JPLcon_1950_2050.405");
  if (!path) return;
  astro::set_jpl_ephemeris_file_path(*path);
}

void initialize() {
  // Key mode 1 comes before everything else. If it fails, neither asset file is loaded.
  auto st = set_key_mode(1);
  if (!st) {
    std::fprintf(stderr, "orvantis: engine start-up failed: %s\n", st.error().c_str());
    return;
  }
  initialize_time_constants();
  initialize_jpl_ephemeris();
}

}  // namespace saal
