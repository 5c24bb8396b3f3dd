// Helpers shared by the libtle tests.
#include "fixtures.h"

#include <erfa.h>

#include <cstring>

#include "saalengine/dllmain.h"

namespace tle_test {

// The buffer holds SAAL_TEXT_LEN characters plus the terminating null.
std::string last_error() {
  char msg[SAAL_TEXT_LEN + 1];
  GetLastErrMsg(msg);
  return msg;
}

// Outputs are pre-filled with -999 and '#', so any field the reader does not write is visible to
// the tests.
Arrays read_lines(const char* line1, const char* line2) {
  Arrays a;
  a.xa.fill(-999.0);  // garbage the reader must overwrite
  std::memset(a.xs.data(), '#', a.xs.size());
  DllSetLastErrMsg("");
  a.status = TleLinesToArray(line1, line2, a.xa.data(), a.xs.data());
  a.error = last_error();
  return a;
}

Lines write_lines(const std::array<double, 64>& xa, const char* xs) {
  char l1[SAAL_TEXT_LEN + 1], l2[SAAL_TEXT_LEN + 1];
  std::memset(l1, '#', sizeof l1);
  std::memset(l2, '#', sizeof l2);
  DllSetLastErrMsg("");
  TleGPArrayToLines(xa.data(), xs, l1, l2);
  return {l1, l2, last_error()};
}

// ds50 = JD - 2433281.5. For example, year 1950 and day 1.0 give JD 2433282.5, which yields 1.0. A
// year that eraCal2jd rejects returns -1e300.
double erfa_ds50(int year, double day) {
  double djm0 = 0.0, djm = 0.0;
  if (eraCal2jd(year, 1, 1, &djm0, &djm) != 0) return -1.0e300;
  return (djm0 - 2433281.5) + djm + (day - 1.0);
}

}  // namespace tle_test
