/*
 * Decides from the environment whether timing and trace diagnostics are on, and formats and writes
 * their lines to standard error. The callers check a flag and then build each line with
 * format_duration and thread_id_text. write_timing and the trace lines pass that line to
 * write_line. Nothing else is shared beyond the thread counter.
 */
#include "src/estimation/batch_least_squares/diagnostics.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace orv::bls {

namespace {

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, at most U+10FFFF).
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Continuation bytes that follow the lead byte c, and the range of the first of them.
    std::size_t n = 0;
    // lo and hi limit only the first continuation byte. After E0 it must be at least 0xA0, so "E0
    // 80 80" fails there as 0x80 < 0xA0. After ED it must be at most 0x9F.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return false;
    // i + n is the index of the last continuation byte and must lie inside the string. A lone
    // "\xC3" gives i = 0, n = 1, and 1 >= 1 rejects it.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

bool flag_set(const char* name) {
  const char* value = std::getenv(name);
  // The variable is read on every call, so a change in the environment takes effect at the next
  // check.
  return value != nullptr && valid_utf8(value);
}

}  // namespace

bool timing_enabled() { return flag_set("ORVANTIS_BLS_TIMING"); }
bool tracing_enabled() { return flag_set("ORVANTIS_BLS_TRACE"); }

std::string format_duration(std::chrono::nanoseconds d) {
  const double ns = static_cast<double>(d.count());
  // The thresholds pick the largest unit reaching 1. For example, 1'234'000 ns is below 1e9 but at
  // least 1e6, so it prints "1.234ms".
  if (ns >= 1e9) return fmt::format("{:.3f}s", ns / 1e9);
  if (ns >= 1e6) return fmt::format("{:.3f}ms", ns / 1e6);
  if (ns >= 1e3) return fmt::format("{:.3f}µs", ns / 1e3);
  return fmt::format("{:.3f}ns", ns);
}

std::string thread_id_text() {
  static std::atomic<unsigned long long> next{1};
  // The thread_local is initialised on each thread's first call only, so numbers follow order of
  // first use. Relaxed order suffices because only fetch_add's uniqueness matters.
  thread_local const unsigned long long id = next.fetch_add(1, std::memory_order_relaxed);
  return fmt::format("ThreadId({})", id);
}

void write_line(const std::string& line) {
  // The newline is appended first so the line and its terminator go out in a single fwrite.
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void write_timing(bool enabled, const char* stage, const StageClock& clock) {
  if (!enabled) return;
  write_line(fmt::format("BLS timing: {} {}", stage, format_duration(clock.elapsed())));
}

}  // namespace orv::bls
