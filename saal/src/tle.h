// saal::tle: element-set arrays <-> TLE lines, checksums and the element-set store (libtle).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "saal/src/result.h"

namespace saal::tle {

using ElsetArray = std::array<double, 64>;

struct ParsedLines {
  ElsetArray array;
  std::string text;  // companion text, untrimmed: classification letter then designator
};

// Adds an element set; its new key, or the last error message when the key is 0 or less.
Result<int64_t> load_arrays(const ElsetArray& array, const std::string& text);
Result<ParsedLines> lines_to_arrays(const std::string& line_1, const std::string& line_2);
// The two lines, each trimmed of white space (status not read).
std::pair<std::string, std::string> arrays_to_lines(const ElsetArray& array, const std::string& text);
// The same, refusing an element set that the lines cannot hold: the writer's text naming
// the first field that does not fit (the writer would fill it with '*').
Result<std::pair<std::string, std::string>> arrays_to_checked_lines(const ElsetArray& array,
                                                                   const std::string& text);
Result<std::pair<int, int>> get_check_sums(const std::string& line_1, const std::string& line_2);
// Appends the check digit (checksum modulo 10, non-negative) to each line.
Status add_check_sums(std::string& line_1, std::string& line_2);
// A blank at byte 50 or 59 (the exponent signs of line 1) becomes "+".
void fix_blank_exponent_sign(std::string& line);
void remove(int64_t key);

}  // namespace saal::tle
