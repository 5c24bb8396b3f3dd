// Element-set fixtures shared by the libtle tests.
//
// Real-looking two-line element sets with correct check digits, each typical of one kind
// of object. Writing any of them back from the array must give its 68 data columns, except
// where `expected1` / `expected2` say otherwise (a blank exponent sign is written as '+').
#pragma once

#include <array>
#include <string>
#include <vector>

#include "saalengine/common.h"
#include "saalengine/tle.h"

namespace tle_test {

struct Fixture {
  const char* name;
  const char* line1;
  const char* line2;
  const char* expected1 = nullptr;  // 68 columns written back, when not line1[0..68)
};

inline const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> k = {
      {"iss",
       "1 25544U 98067A   24061.54791667  .00016717  00000+0  30171-3 0  9994",
       "2 25544  51.6410 143.4233 0005793  22.1640 337.9534 15.49507137441520"},
      {"geo",
       "1 28884U 05041A   24060.50000000 -.00000289  00000+0  00000+0 0  9995",
       "2 28884   0.0212 101.2345 0002345 245.6789 114.3210  1.00271234 67890"},
      {"molniya",
       "1 21118U 91012A   24059.12345678  .00000123  00000+0  12345-2 0  9994",
       "2 21118  63.2345 234.5678 7234567 270.1234  15.6789  2.00612345345670"},
      {"deep_space_debris_type2",
       "1 43210U 18012AB  23350.98765432 -.00000012  12345-8 -11606-4 2  9997",
       "2 43210  27.0011 300.0001 6543210 178.9999 181.0001  2.25432100123455"},
      {"alpha5",
       "1 B1234U 23001A   23001.00000000  .00001000  00000+0  10000-3 0  9996",
       "2 B1234  97.5000  10.0000 0001000  90.0000 270.0000 15.20000000 10002"},
      {"xp_type4",
       "1 90001S 20999A   24050.25000000  .01234567  00000+0  22000-1 4  9993",
       "2 90001  55.0000 120.0000 0010000  45.0000 315.0000 14.00000000100000"},
      {"blank_exponent_signs",
       "1 37820C 11053A   24001.12345678  .00002000  12345 1  54321 0 0  9994",
       "2 37820  42.7800   3.4000 0001234 350.1234   9.8765 15.60000000   128",
       "1 37820C 11053A   24001.12345678  .00002000  12345+1  54321+0 0  999"},
      {"twentieth_century_epoch",
       "1 00011U 59001A   98123.45678901  .00000045  00000+0  12345-4 0  1236",
       "2 00011  32.8700 121.5600 1466000  10.5000 352.1000 11.86000000543214"},
      {"negative_exponents",
       "1 27424U 02022A   24100.00000000 -.00000123 -45678-9  99999-9 0    17",
       "2 27424  98.2000  60.0000 0001500  90.0000 270.0000 14.57000000    07"},
      {"field_maxima",
       "1 Z9999U 99999ZZZ 56366.99999999  .99999999  99999+9 -99999+9 2 99999",
       "2 Z9999 180.0000 359.9999 9999999 359.9999 359.9999 99.99999999999994"},
  };
  return k;
}

// The published ISS element set (with its check digits), widely reproduced as the example
// of the format.
inline constexpr const char* kIssLine1 =
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline constexpr const char* kIssLine2 =
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

struct Arrays {
  int status = -1;
  std::array<double, 64> xa{};
  std::array<char, SAAL_TEXT_LEN + 1> xs{};
  std::string error;
};

Arrays read_lines(const char* line1, const char* line2);
std::string last_error();

// The two lines TleGPArrayToLines writes for an array (the buffers start filled with '#',
// so an unterminated write shows) and the last error text after the call.
struct Lines {
  std::string l1, l2, error;
  bool has_stars() const {
    return l1.find('*') != std::string::npos || l2.find('*') != std::string::npos;
  }
};
Lines write_lines(const std::array<double, 64>& xa, const char* xs = "U98067A");

// ds50 (1950-01-01 00:00 = 1.0) of day-of-year `day` (1.0 = 1 January 0h) of `year`, from
// ERFA's Gregorian calendar (eraCal2jd).
double erfa_ds50(int year, double day);

// The 68 data columns of s (or all of s when shorter).
inline std::string data_columns(const std::string& s) { return s.substr(0, 68); }

}  // namespace tle_test
