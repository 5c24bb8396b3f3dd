// Fixed-width date-time-group (DTG) texts of a UTC day count since 1950:
//
//   UTCToDTG20  "YYYY/DDD HHMM SS.SSS"   day of year, time to the millisecond
//   UTCToDTG19  "YYYYMonDDHHMMSS.SSS"    month name Jan..Dec, e.g. 1956Jan01120000.000
//   UTCToDTG17  "YYYY/DDD.DDDDDDDD"      day of year with its fraction to 1e-8 day
//   UTCToDTG15  "YYDDDHHMMSS.SSS"        two-digit year, 1957..2056 only (57..99 are 19YY,
//                                        00..56 are 20YY, as DTGToUTC reads them)
//
// The count is rounded once, to the resolution of the text, before it is split, so a text
// never shows second 60.000 or a day fraction of 1.00000000: 2023-12-31 23:59:59.9996 is
// written as 2024/001 0000 00.000. The output buffer holds 513 bytes (SAAL_TEXT_LEN + 1)
// and receives the text NUL-terminated.
//
// A count that is not finite, or whose year (after the rounding) falls outside 0000..9999,
// or 1957..2056 for the two-digit year of DTG15, has no text: a year of another century
// would read back a century off. The buffer receives the empty text and the calling
// thread's last error says why.
#include <cstdint>
#include <cstdio>

#include "saalengine/dllmain.h"
#include "saalengine/timefunc.h"
#include "timefunc/civil.h"

namespace {
using saalengine::timefunc::civil_from_days;
using saalengine::timefunc::days_from_civil;
using saalengine::timefunc::round_ds50;

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kTicks8PerDay = 100000000;  // 1e-8 day
constexpr std::size_t kBuf = SAAL_TEXT_LEN + 1;

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A count rounded to ticks of a day and split into calendar fields.
struct Fields {
  int year, month, day, doy;
  std::int64_t ticks;  // ticks since 00:00 of the day
};

// Years a text can hold: four digits, or two (read back as 1957..2056).
struct YearRange {
  int first, last;
};
constexpr YearRange kFourDigits{0, 9999};
constexpr YearRange kTwoDigits{1957, 2056};

bool fields_of(const char* fn, double ds50, std::int64_t ticks_per_day, Fields* f,
               YearRange years = kFourDigits) {
  std::int64_t days = 0;
  std::int64_t y = 0;
  bool ok = round_ds50(ds50, ticks_per_day, &days, &f->ticks);
  if (ok) {
    civil_from_days(days, &y, &f->month, &f->day);
    ok = y >= years.first && y <= years.last;
  }
  if (!ok) {
    char text[kBuf];
    std::snprintf(text, sizeof text,
                  "%s: day count %.17g has no date text (not finite or outside years "
                  "%04d-%04d)",
                  fn, ds50, years.first, years.last);
    DllSetLastErrMsg(text);
    return false;
  }
  f->year = static_cast<int>(y);
  f->doy = static_cast<int>(days - days_from_civil(y, 1, 1) + 1);
  return true;
}

// Hours, minutes, seconds and milliseconds of a millisecond count within a day.
struct Hms {
  int h, mi, s, ms;
};

Hms hms_of(std::int64_t ms_of_day) {
  Hms r;
  r.ms = static_cast<int>(ms_of_day % 1000);
  std::int64_t secs = ms_of_day / 1000;
  r.s = static_cast<int>(secs % 60);
  r.mi = static_cast<int>((secs / 60) % 60);
  r.h = static_cast<int>(secs / 3600);
  return r;
}
}  // namespace

extern "C" {

void UTCToDTG20(double ds50UTC, char* dtg20) {
  if (dtg20 == nullptr) return;
  dtg20[0] = '\0';
  Fields f;
  if (!fields_of("UTCToDTG20", ds50UTC, kMsPerDay, &f)) return;
  const Hms t = hms_of(f.ticks);
  std::snprintf(dtg20, kBuf, "%04d/%03d %02d%02d %02d.%03d", f.year, f.doy, t.h, t.mi, t.s,
                t.ms);
}

void UTCToDTG19(double ds50UTC, char* dtg19) {
  if (dtg19 == nullptr) return;
  dtg19[0] = '\0';
  Fields f;
  if (!fields_of("UTCToDTG19", ds50UTC, kMsPerDay, &f)) return;
  const Hms t = hms_of(f.ticks);
  std::snprintf(dtg19, kBuf, "%04d%s%02d%02d%02d%02d.%03d", f.year, kMonths[f.month - 1],
                f.day, t.h, t.mi, t.s, t.ms);
}

void UTCToDTG17(double ds50UTC, char* dtg17) {
  if (dtg17 == nullptr) return;
  dtg17[0] = '\0';
  Fields f;
  if (!fields_of("UTCToDTG17", ds50UTC, kTicks8PerDay, &f)) return;
  std::snprintf(dtg17, kBuf, "%04d/%03d.%08d", f.year, f.doy, static_cast<int>(f.ticks));
}

void UTCToDTG15(double ds50UTC, char* dtg15) {
  if (dtg15 == nullptr) return;
  dtg15[0] = '\0';
  Fields f;
  if (!fields_of("UTCToDTG15", ds50UTC, kMsPerDay, &f, kTwoDigits)) return;
  const Hms t = hms_of(f.ticks);
  std::snprintf(dtg15, kBuf, "%02d%03d%02d%02d%02d.%03d", f.year % 100, f.doy, t.h, t.mi, t.s,
                t.ms);
}

}  // extern "C"
