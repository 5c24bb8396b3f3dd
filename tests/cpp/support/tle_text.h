// TLE text helpers shared by the C++ tests: element lines written by hand get their check
// digit here, and become TLE records loaded into the libraries.
#pragma once

#include <stdexcept>
#include <string>

#include "src/elements/tle.h"

namespace test_support {

// Columns 1-68 of the line (padded with blanks) followed by its modulo-10 check digit.
inline std::string with_check_digit(std::string line) {
  line.resize(68, ' ');
  int sum = 0;
  for (char ch : line) sum += (ch >= '0' && ch <= '9') ? ch - '0' : (ch == '-' ? 1 : 0);
  return line + std::to_string(sum % 10);
}

// The TLE of two element lines (check digits added); a refused set fails the test.
inline orv::TLE tle_from(const std::string& line_1, const std::string& line_2) {
  auto t = orv::TLE::from_lines(with_check_digit(line_1), with_check_digit(line_2));
  if (!t) throw std::runtime_error(t.error());
  return *t;
}

}  // namespace test_support
