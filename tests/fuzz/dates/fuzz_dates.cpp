// Fuzz harness of the date-time text readers: the engine's DTG reader (DTGToUTC) and the
// core's ISO reader of epochs (Epoch::from_iso).
//
// Input: one text, given to both readers.
//   DTG: the reader returns NaN (unreadable) or a finite count; every DTG form the writers
//     produce for that count reads back to it within the text's resolution (1 ms, or 1e-8
//     day for the day-fraction form); a writer may refuse (empty text) only a count outside
//     the years its form holds: 0000-9999, or 1957-2056 for the two-digit year.
//   ISO: the reader either panics (malformed text, its documented failure) or gives an
//     epoch; nothing else is thrown. The epoch's checked ISO text reads back to it within
//     1 ms (or, far from 1950, the resolution of the calendar split: a few spacings of the
//     count); only a count with no calendar date or before year 0 is refused a text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "saalengine/timefunc.h"
#include "src/lib/panic.h"
#include "src/time/epoch.h"
#include "tests/fuzz/common/fuzz_support.h"

namespace {

constexpr double kHalfMs = 0.5 / 86400000.0;  // day
constexpr double kHalfTick = 0.5e-8;          // day
constexpr double kYear0 = -712222.0;          // 0000-01-01 00:00 (proleptic Gregorian)

bool within(double a, double b, double half_resolution) {
  return std::fabs(a - b) <= half_resolution * 1.001 + 1e-15 * std::fabs(a);
}

struct Writer {
  const char* name;
  void (*write)(double, char*);
  double half_resolution;
};

constexpr Writer kWriters[] = {{"DTG20", UTCToDTG20, kHalfMs},
                               {"DTG19", UTCToDTG19, kHalfMs},
                               {"DTG17", UTCToDTG17, kHalfTick},
                               {"DTG15", UTCToDTG15, kHalfMs}};

void check_dtg(const std::string& text) {
  const double v = DTGToUTC(text.c_str());
  if (std::isnan(v)) return;
  FUZZ_CHECK(std::isfinite(v), "DTGToUTC('%s') gave %g", text.c_str(), v);
  char dtg20[SAAL_TEXT_LEN + 1];
  UTCToDTG20(v, dtg20);
  const int year = dtg20[0] != '\0' ? std::atoi(std::string(dtg20, 4).c_str()) : -1;
  for (const Writer& w : kWriters) {
    char out[SAAL_TEXT_LEN + 1];
    w.write(v, out);
    if (out[0] == '\0') {
      // No text for this count: only outside the years the form holds.
      const bool held = w.write == UTCToDTG15 ? year >= 1957 && year <= 2056 : year >= 0;
      FUZZ_CHECK(!held, "'%s' reads as %.17g (DTG20 '%s'), which %s refuses", text.c_str(), v,
                 dtg20, w.name);
      continue;
    }
    const double back = DTGToUTC(out);
    FUZZ_CHECK(within(v, back, w.half_resolution),
               "'%s' reads as %.17g; written as %s '%s', which reads as %.17g", text.c_str(), v,
               w.name, out, back);
  }
}

void check_iso(const std::string& text) {
  orv::Epoch e;
  try {
    e = orv::Epoch::from_iso(text, orv::TimeSystem::UTC);
  } catch (const orv::Panic&) {
    return;
  }
  const double v = e.days_since_1950;
  const auto iso = e.checked_iso();
  if (!iso) {
    // Only a count with no calendar date (not finite, beyond 1e11 days) or one before
    // 0000-01-01 (a negative year) goes without a text.
    FUZZ_CHECK(!std::isfinite(v) || std::fabs(v) > 1e11 || v < kYear0 + kHalfMs,
               "'%s' reads as %.17g, which is given no ISO text: %s", text.c_str(), v,
               iso.error().c_str());
    return;
  }
  orv::Epoch back;
  try {
    back = orv::Epoch::from_iso(*iso, orv::TimeSystem::UTC);
  } catch (const orv::Panic& p) {
    fuzz::fail("'%s' reads as %.17g, written as '%s', which does not read: %s", text.c_str(), v,
               iso->c_str(), p.what());
  }
  // The calendar split rounds the time of day to a power of ten of seconds of at least 1.25
  // spacings of the count (whole seconds from about 5e9 days on), so far out the text is
  // coarser than its millisecond digits: up to 6.25 spacings, and half a spacing to read.
  const double spacing = std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
  FUZZ_CHECK(within(v, back.days_since_1950, kHalfMs + 7.0 * spacing),
             "'%s' reads as %.17g, written as '%s', which reads as %.17g", text.c_str(), v,
             iso->c_str(), back.days_since_1950);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_dtg(text);
  check_iso(text);
  return 0;
}
