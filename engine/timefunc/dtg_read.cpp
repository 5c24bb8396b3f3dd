// DTGToUTC: a UTC day count since 1950 from a date-time text.
//
// Accepted forms (leading and trailing blanks ignored; fields fixed width; the last field's
// decimal fraction may have any number of digits, or none):
//   "YYYY/DDD HHMM SS.SSS"   (DTG20)
//   "YYYYMonDDHHMMSS.SSS"    (DTG19; month name Jan..Dec, any letter case)
//   "YYYY/DDD.DDDDDDDD"      (DTG17)
//   "YYDDDHHMMSS.SSS"        (DTG15)
//   "YYDDD.DDDDDDDD"         (TLE epoch)
// Two-digit years follow the TLE convention: 57..99 are 1957..1999, 00..56 are 2000..2056.
// Fields must be in range (day of year 1..365 or 366, hour < 24, minute < 60, second < 60);
// second 60.xxx is accepted only at 23:59 (a leap second) and carries into the next day,
// since a count since 1950 has no reading for it.
//
// An unreadable text returns NaN and sets the calling thread's last error to
// "DTGToUTC: cannot read date-time text '<text>': <reason>".
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "common/guard.h"
#include "saalengine/dllmain.h"
#include "saalengine/timefunc.h"
#include "timefunc/civil.h"

namespace {
using saalengine::timefunc::days_from_civil;
using saalengine::timefunc::days_in_year;
using saalengine::timefunc::year_from_two_digits;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                 "jul", "aug", "sep", "oct", "nov", "dec"};

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A read position in the trimmed text.
class Cursor {
 public:
  Cursor(const char* b, const char* e) : p_(b), end_(e) {}

  // Exactly n decimal digits.
  bool digits(int n, int* v) {
    if (end_ - p_ < n) return false;
    int r = 0;
    for (int i = 0; i < n; ++i) {
      if (!is_digit(p_[i])) return false;
      r = r * 10 + (p_[i] - '0');
    }
    p_ += n;
    *v = r;
    return true;
  }

  // Exactly n integer digits, then an optional '.' with any number of digits.
  bool decimal(int n, double* v) {
    const char* start = p_;
    int ignored = 0;
    if (!digits(n, &ignored)) return false;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    auto res = std::from_chars(start, p_, *v);
    return res.ec == std::errc() && res.ptr == p_;
  }

  bool literal(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // A three-letter month name; month 1..12.
  bool month_name(int* month) {
    if (end_ - p_ < 3) return false;
    for (int m = 0; m < 12; ++m) {
      bool same = true;
      for (int i = 0; i < 3 && same; ++i)
        same = std::tolower(static_cast<unsigned char>(p_[i])) == kMonths[m][i];
      if (same) {
        p_ += 3;
        *month = m + 1;
        return true;
      }
    }
    return false;
  }

  bool done() const { return p_ == end_; }

 private:
  const char* p_;
  const char* end_;
};

// The fields read from a text; doy may carry a fraction (DTG17, TLE epoch).
struct Parsed {
  int year = 0;
  int month = 0;  // 0: the date is given as a day of year
  int day = 0;
  double doy = 0.0;
  int hour = 0, minute = 0;
  double second = 0.0;
};

bool read_dtg20(Cursor c, Parsed* r) {
  int doy = 0;
  bool ok = c.digits(4, &r->year) && c.literal('/') && c.digits(3, &doy) && c.literal(' ') &&
            c.digits(2, &r->hour) && c.digits(2, &r->minute) && c.literal(' ') &&
            c.decimal(2, &r->second) && c.done();
  r->doy = doy;
  return ok;
}

bool read_dtg19(Cursor c, Parsed* r) {
  return c.digits(4, &r->year) && c.month_name(&r->month) && c.digits(2, &r->day) &&
         c.digits(2, &r->hour) && c.digits(2, &r->minute) && c.decimal(2, &r->second) &&
         c.done();
}

bool read_dtg17(Cursor c, Parsed* r) {
  return c.digits(4, &r->year) && c.literal('/') && c.decimal(3, &r->doy) && c.done();
}

bool read_dtg15(Cursor c, Parsed* r) {
  int yy = 0, doy = 0;
  bool ok = c.digits(2, &yy) && c.digits(3, &doy) && c.digits(2, &r->hour) &&
            c.digits(2, &r->minute) && c.decimal(2, &r->second) && c.done();
  r->year = year_from_two_digits(yy);
  r->doy = doy;
  return ok;
}

bool read_tle_epoch(Cursor c, Parsed* r) {
  int yy = 0;
  bool ok = c.digits(2, &yy) && c.decimal(3, &r->doy) && c.done();
  r->year = year_from_two_digits(yy);
  return ok;
}

int days_in_month(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && days_in_year(y) == 366) ? 29 : kDays[m - 1];
}

// Range checks; nullptr when the fields are valid, else the reason.
const char* invalid_reason(const Parsed& r) {
  if (r.month != 0) {
    if (r.day < 1 || r.day > days_in_month(r.year, r.month)) return "day outside the month";
  } else if (!(r.doy >= 1.0 && r.doy < days_in_year(r.year) + 1.0)) {
    return "day of year outside the year";
  }
  if (r.hour > 23) return "hour above 23";
  if (r.minute > 59) return "minute above 59";
  if (!(r.second < 60.0 || (r.second < 61.0 && r.hour == 23 && r.minute == 59)))
    return "second 60 or above";
  return nullptr;
}

double fail(const char* dtg, const char* reason) {
  std::string shown(dtg);
  if (shown.size() > 100) shown = shown.substr(0, 100) + "...";
  std::string text = "DTGToUTC: cannot read date-time text '" + shown + "': " + reason;
  DllSetLastErrMsg(text.c_str());
  return kNaN;
}
}  // namespace

// DTGToUTC without its guard: may throw (std::bad_alloc) while writing the error text.
static double dtg_to_utc(const char* dtg) {
  if (dtg == nullptr) {
    DllSetLastErrMsg("DTGToUTC: cannot read date-time text: no text given");
    return kNaN;
  }
  const char* b = dtg;
  const char* e = dtg + std::strlen(dtg);
  while (b < e && is_blank(*b)) ++b;
  while (e > b && is_blank(e[-1])) --e;

  using Reader = bool (*)(Cursor, Parsed*);
  static constexpr Reader kReaders[] = {read_dtg20, read_dtg19, read_dtg17, read_dtg15,
                                        read_tle_epoch};
  Parsed r;
  bool read = false;
  for (Reader reader : kReaders) {
    r = Parsed{};
    if (reader(Cursor(b, e), &r)) {
      read = true;
      break;
    }
  }
  if (!read) {
    return fail(dtg,
                "expected YYYY/DDD HHMM SS.SSS, YYYYMonDDHHMMSS.SSS, YYYY/DDD.DDDDDDDD, "
                "YYDDDHHMMSS.SSS or YYDDD.DDDDDDDD");
  }
  if (const char* why = invalid_reason(r)) return fail(dtg, why);

  // Whole days of the date, then the time of day added once.
  std::int64_t days = 0;
  double day_frac = 0.0;
  if (r.month != 0) {
    days = days_from_civil(r.year, r.month, r.day);
  } else {
    const int whole = static_cast<int>(r.doy);  // checked: 1 <= doy < 367
    days = days_from_civil(r.year, 1, 1) + whole - 1;
    day_frac = r.doy - whole;
  }
  const double secs = r.hour * 3600.0 + r.minute * 60.0 + r.second;
  return static_cast<double>(days + 1) + (day_frac + secs / 86400.0);
}

extern "C" double DTGToUTC(const char* dtg) {
  return saalengine::guarded("DTGToUTC", kNaN, [&] { return dtg_to_utc(dtg); });
}
