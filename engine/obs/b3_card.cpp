// The B3 card reader: one 80-column line into a B3Record.
//
// Column layout, implied decimals and the choices made where public descriptions of the
// format are silent: README.md, "B3 observation cards". Time: the two-digit year (57-99 ->
// 19YY, 00-56 -> 20YY), day of year and HHMMSSsss become days since 1950 January 0.0 UTC
// through YrDaysToUTC (libtimefunc).
#include "obs/b3_card.h"

#include <cmath>
#include <cstdio>

#include "obs/b3_fields.h"
#include "saalengine/timefunc.h"

namespace saalengine::obs {

namespace {

// Cards longer than this are refused; shorter ones are padded with blanks to this width, so a
// field past the end of a short line reads as blank rather than failing.
constexpr int kColumns = 80;

// A fixed-column field whose name and inclusive 1-based columns appear in every error text;
// chars() turns the columns into a substring of the padded card.
struct Field {
  const char* name;
  int first;  // columns, from 1
  int last;
};

constexpr Field kClassification{"classification", 1, 1};
constexpr Field kSatellite{"satellite number", 2, 6};
constexpr Field kSensor{"sensor number", 7, 9};
constexpr Field kYear{"year", 10, 11};
constexpr Field kDay{"day of year", 12, 14};
constexpr Field kTime{"time of day HHMMSSsss", 15, 23};
// Elevation and declination share columns 24-29, and azimuth and right ascension share 31-37; the
// observation type decides which reading applies to the same characters.
constexpr Field kElevation{"elevation", 24, 29};
constexpr Field kDeclination{"declination", 24, 29};
constexpr Field kAzimuth{"azimuth", 31, 37};
constexpr Field kRightAscension{"right ascension", 31, 37};
constexpr Field kRange{"range", 39, 45};
constexpr Field kRangeExponent{"range exponent", 46, 46};
constexpr Field kRangeRate{"range rate", 47, 54};
constexpr Field kElevationRate{"elevation rate", 55, 61};
constexpr Field kAzimuthRate{"azimuth rate", 62, 68};
constexpr Field kRangeAccel{"range acceleration", 69, 73};
// The sensor position covers columns 47-73, the same columns as range rate, the two angle rates
// and range acceleration, so types 8 and 9 read position there and none of those rates.
constexpr Field kPosition[3] = {{"sensor position X", 47, 55},
                                {"sensor position Y", 56, 64},
                                {"sensor position Z", 65, 73}};
constexpr Field kTrack{"track indicator", 74, 74};
constexpr Field kType{"observation type", 75, 75};
constexpr Field kEquinox{"equinox", 76, 76};
constexpr Field kAstat{"ASTAT", 77, 77};
constexpr Field kSiteTag{"site tag", 78, 80};

// Wraps the padded card and the caller's error text; every check returns false after writing its
// message through fail, so callers chain checks with && and stop at the first bad field.
class Reader {
 public:
  Reader(std::string_view card, std::string* why) : card_(card), why_(why) {}

  // card_ is always exactly 80 columns, so substr never runs past its end for any Field defined
  // above.
  std::string_view chars(const Field& f) const {
    return card_.substr(static_cast<std::size_t>(f.first - 1),
                        static_cast<std::size_t>(f.last - f.first + 1));
  }
  bool blank(const Field& f) const { return is_blank(chars(f)); }

  // Sets the error text for field f and returns false.
  bool fail(const Field& f, const std::string& what) const {
    // Example: a sensor number holding "A12" gives "sensor number (columns 7-9) 'A12' has 'A'
    // where a digit belongs".
    std::string cols = f.first == f.last
                           ? "column " + std::to_string(f.first)
                           : "columns " + std::to_string(f.first) + "-" + std::to_string(f.last);
    *why_ = std::string(f.name) + " (" + cols + ") '" + std::string(chars(f)) + "' " + what;
    return false;
  }
  bool require(const Field& f) const {
    // A blank required field fails here, so the parsers never see a field of only blanks.
    return blank(f) ? fail(f, "is blank but this observation type needs it") : true;
  }

  // Digits are checked before the inclusive range lo..hi, so a field holding a letter reports the
  // letter rather than the range.
  bool integer(const Field& f, std::int64_t lo, std::int64_t hi, std::int64_t* out) const {
    std::string what;
    if (!read_digits(chars(f), out, &what)) return fail(f, what);
    if (*out < lo || *out > hi)
      return fail(f, "is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return true;
  }
  // Blank reads as 0.
  bool optional_integer(const Field& f, std::int64_t hi, int* out) const {
    std::int64_t v = 0;
    // The value is bounded from 0 to hi; for example the track field with hi 9 accepts '0'-'9' or
    // blank, the blank giving 0.
    if (!blank(f) && !integer(f, 0, hi, &v)) return false;
    *out = static_cast<int>(v);
    return true;
  }
  bool overpunched(const Field& f, double scale, double* out) const {
    std::string what;
    // The || makes a parse failure record its reason through fail, while a successful parse yields
    // true without touching the error text.
    return require(f) && (read_overpunched(chars(f), scale, out, &what) || fail(f, what));
  }
  bool signed_value(const Field& f, double scale, double* out) const {
    std::string what;
    return require(f) && (read_signed(chars(f), scale, out, &what) || fail(f, what));
  }
  // Checks an already decoded value and prints it to four decimals; for example an azimuth of
  // 360.0000 is refused because the top is 359.9999.
  bool within(const Field& f, double v, double lo, double hi, const char* unit) const {
    if (v >= lo && v <= hi) return true;
    char buf[128];
    std::snprintf(buf, sizeof buf, "reads %.4f %s, outside %g..%g", v, unit, lo, hi);
    return fail(f, buf);
  }

 private:
  std::string_view card_;
  std::string* why_;
};

bool read_time(const Reader& r, B3Record* rec) {
  std::int64_t yy = 0, day = 0, hh = 0, mm = 0, ss = 0, ms = 0;
  if (!r.integer(kYear, 0, 99, &yy)) return false;
  const int year = full_year(static_cast<int>(yy));
  // Day 366 passes only in a leap year of the full four-digit year, so year 00 (2000) allows it
  // and year 01 does not.
  if (!r.integer(kDay, 1, is_leap_year(year) ? 366 : 365, &day)) return false;
  const std::string_view t = r.chars(kTime);
  std::string what;
  // Reading all nine characters at once checks that every one is a digit; the sub-field reads
  // below then cannot fail, and ms is overwritten by the last three digits.
  if (!read_digits(t, &ms, &what)) return r.fail(kTime, what);
  read_digits(t.substr(0, 2), &hh, &what);
  read_digits(t.substr(2, 2), &mm, &what);
  read_digits(t.substr(4, 2), &ss, &what);
  read_digits(t.substr(6, 3), &ms, &what);
  if (hh > 23) return r.fail(kTime, "has hour " + std::to_string(hh) + " (must be 00-23)");
  if (mm > 59) return r.fail(kTime, "has minute " + std::to_string(mm) + " (must be 00-59)");
  if (ss > 59) return r.fail(kTime, "has second " + std::to_string(ss) + " (must be 00-59)");
  // Example: year 23, day 045 and time 123456789 give 2023 and 12:34:56.789, so seconds is
  // 45296.789 and time is YrDaysToUTC(2023, 45.0) plus 45296.789 / 86400.
  const double seconds = static_cast<double>(hh * 3600 + mm * 60 + ss) +
                         static_cast<double>(ms) / 1000.0;
  rec->time = YrDaysToUTC(year, static_cast<double>(day)) + seconds / 86400.0;
  return true;
}

// Both angles are overpunched with four implied decimals; elevation must lie in -90..90 and
// azimuth in 0..359.9999 degrees, checked in that order.
bool read_elevation_azimuth(const Reader& r, B3Record* rec) {
  return r.overpunched(kElevation, 1e-4, &rec->el_dec) &&
         r.within(kElevation, rec->el_dec, -90.0, 90.0, "deg") &&
         r.overpunched(kAzimuth, 1e-4, &rec->az_ra) &&
         r.within(kAzimuth, rec->az_ra, 0.0, 359.9999, "deg");
}

bool read_declination_ra(const Reader& r, B3Record* rec) {
  std::string what;
  if (!r.overpunched(kDeclination, 1e-4, &rec->el_dec) ||
      !r.within(kDeclination, rec->el_dec, -90.0, 90.0, "deg") || !r.require(kRightAscension))
    return false;
  // Right ascension is HHMMSSs without a sign, so it has its own reader instead of the overpunch;
  // a blank right ascension was already refused by require.
  if (!read_right_ascension(r.chars(kRightAscension), &rec->az_ra, &what))
    return r.fail(kRightAscension, what);
  // Equinox: blank means J2000.
  rec->equinox = 2;
  if (!r.blank(kEquinox)) {
    std::int64_t e = 0;
    // A given equinox must be one digit 0-3; any other character is an error rather than a
    // fall-back to the blank default of 2.
    if (!r.integer(kEquinox, 0, 3, &e)) return false;
    rec->equinox = static_cast<int>(e);
  }
  return true;
}

// Range in km: digits x 1e-5 x 10^exponent (exponent blank: 0).
bool read_range(const Reader& r, bool required, B3Record* rec) {
  // A blank range is an error only when the type needs it; otherwise has_range stays false and
  // range stays 0.
  if (r.blank(kRange)) {
    if (required) return r.require(kRange);
    return true;
  }
  std::int64_t mantissa = 0, exponent = 0;
  if (!r.integer(kRange, 0, 9999999, &mantissa)) return false;
  if (!r.blank(kRangeExponent) && !r.integer(kRangeExponent, 0, 9, &exponent)) return false;
  // Example: mantissa 1234567 with exponent 2 gives 12.34567 x 100 = 1234.567 km; the same
  // mantissa with a blank exponent gives 12.34567 km.
  rec->range = static_cast<double>(mantissa) * 1e-5 * std::pow(10.0, static_cast<double>(exponent));
  rec->has_range = true;
  return true;
}

bool read_position(const Reader& r, B3Record* rec) {
  for (int i = 0; i < 3; ++i)
    if (!r.signed_value(kPosition[i], 1e-3, &rec->pos[i])) return false;
  return true;
}

// Type 0 needs range rate only; 1 both angles; 2 adds range; 3 adds range rate; 4 adds angle rates
// and range acceleration; 5 reads declination and right ascension with optional range; 6 range
// only; 8 and 9 read angles, optional range and sensor position.
bool read_measurements(const Reader& r, B3Record* rec) {
  switch (rec->type) {
    case 0:
      return r.signed_value(kRangeRate, 1e-5, &rec->range_rate);
    case 1:
      return read_elevation_azimuth(r, rec);
    case 2:
      return read_elevation_azimuth(r, rec) && read_range(r, true, rec);
    case 3:
      return read_elevation_azimuth(r, rec) && read_range(r, true, rec) &&
             r.signed_value(kRangeRate, 1e-5, &rec->range_rate);
    case 4:
      return read_elevation_azimuth(r, rec) && read_range(r, true, rec) &&
             r.signed_value(kRangeRate, 1e-5, &rec->range_rate) &&
             r.signed_value(kElevationRate, 1e-4, &rec->el_rate) &&
             r.signed_value(kAzimuthRate, 1e-4, &rec->az_rate) &&
             r.signed_value(kRangeAccel, 1e-4, &rec->range_accel);
    case 5:
      return read_declination_ra(r, rec) && read_range(r, false, rec);
    case 6:
      return read_range(r, true, rec);
    case 8:
      return read_elevation_azimuth(r, rec) && read_range(r, false, rec) &&
             read_position(r, rec);
    case 9:
      return read_declination_ra(r, rec) && read_range(r, false, rec) && read_position(r, rec);
    // read_card refuses '7' and non-digits before calling this, so it never reaches the default;
    // the default returns false without setting an error text.
    default:
      return false;
  }
}

}  // namespace

CardStatus read_card(std::string_view line, B3Record* rec, std::string* why) {
  // Trailing blanks, tabs and a CR are dropped before any check, so a CRLF line or a card padded
  // with tabs still reads, while a tab inside the card is refused by the loop below.
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  if (line.empty()) return CardStatus::kBlankLine;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c > 0x7e) {
      char buf[160];
      std::snprintf(buf, sizeof buf,
                    "column %zu holds the byte 0x%02X; a B3 card holds printable ASCII only "
                    "(no tabs)",
                    i + 1, c);
      *why = buf;
      return CardStatus::kError;
    }
  }
  // The length is measured after trimming, so an 80-column card followed by trailing blanks still
  // passes.
  if (line.size() > static_cast<std::size_t>(kColumns)) {
    *why = "the card is " + std::to_string(line.size()) +
           " columns long (a B3 card has 80 columns)";
    return CardStatus::kError;
  }
  std::string card(line);
  card.resize(kColumns, ' ');
  const Reader r(card, why);

  // Fields are decoded into this local record and copied to *rec only at the end, so *rec is
  // untouched when any field fails.
  B3Record out;
  const char type = card[kType.first - 1];
  // The type is checked first because it decides which measurement fields are read later.
  if (type < '0' || type > '9' || type == '7') {
    r.fail(kType, type == '7' ? "is type 7, which this reader does not support"
                  : type == ' ' ? "is blank"
                                : "is not one of 0-6, 8, 9");
    return CardStatus::kError;
  }
  out.type_char = type;
  out.type = type - '0';

  const char cls = card[0];
  if (cls != ' ' && (cls < 'A' || cls > 'Z')) {
    r.fail(kClassification, "is not an upper-case letter or blank");
    return CardStatus::kError;
  }
  out.classification = cls;

  std::int64_t sat = 0, sensor = 0;
  std::string what;
  if (!read_satellite_number(r.chars(kSatellite), &sat, &what)) {
    r.fail(kSatellite, what);
    return CardStatus::kError;
  }
  out.satellite = static_cast<int>(sat);
  // Sensor 000 is refused; only 1-999 pass.
  if (!r.integer(kSensor, 1, 999, &sensor)) return CardStatus::kError;
  out.sensor = static_cast<int>(sensor);

  // Time, measurements and the trailing fields are read in this order, and only the first
  // failure's text is left in *why.
  if (!read_time(r, &out) || !read_measurements(r, &out) ||
      !r.optional_integer(kTrack, 9, &out.track) || !r.optional_integer(kAstat, 9, &out.astat) ||
      !r.optional_integer(kSiteTag, 999, &out.site_tag))
    return CardStatus::kError;
  *rec = out;
  return CardStatus::kCard;
}

}  // namespace saalengine::obs
