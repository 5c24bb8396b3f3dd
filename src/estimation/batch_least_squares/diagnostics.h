// The estimator's optional diagnostics on standard error.
//
// Timing lines ("BLS timing: <stage> <duration>") when ORVANTIS_BLS_TIMING is set and
// trace lines ("[tid=ThreadId(n)] BLS ...") when ORVANTIS_BLS_TRACE is set: a variable
// counts as set when it exists and its value is valid UTF-8, the empty text included. The
// variables are read at each use; nothing is formatted unless enabled. Each line is
// written with one call, so lines of concurrent threads do not interleave.
#pragma once

#include <chrono>
#include <string>

namespace orv::bls {

bool timing_enabled();
bool tracing_enabled();

// A duration with three decimals in the largest of s, ms, µs and ns in which it is at
// least 1 (ns below that), the unit directly after the number: "1.234ms".
std::string format_duration(std::chrono::nanoseconds d);

// "ThreadId(n)": the calling thread's number (1 for the first thread that asks, then in
// order of first use).
std::string thread_id_text();

// Writes `line` and a newline to standard error.
void write_line(const std::string& line);

// A clock for the timing lines of one stage.
class StageClock {
 public:
  StageClock() : start_(std::chrono::steady_clock::now()) {}
  void restart() { start_ = std::chrono::steady_clock::now(); }
  std::chrono::nanoseconds elapsed() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// "BLS timing: <stage> <duration>" when `enabled`.
void write_timing(bool enabled, const char* stage, const StageClock& clock);

}  // namespace orv::bls
