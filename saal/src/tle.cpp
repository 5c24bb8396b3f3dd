/*
 * Converts between TLE lines and the 64-value element array with its companion text, computes
 * checksums, and adds or removes element sets in the library's store. Strings cross into the
 * library through GetSetString buffers, and line outputs are trimmed. arrays_to_checked_lines
 * clears the last error before writing so that any message afterwards belongs to that write.
 */
#include "saal/src/tle.h"

#include "saal/src/lib.h"
#include "saalengine/dllmain.h"
#include "saalengine/tle.h"

namespace saal::tle {

Result<int64_t> load_arrays(const ElsetArray& array, const std::string& text) {
  GetSetString xs(text);
  int64_t key = TleAddSatFrArray(array.data(), xs.c_str());
  if (key <= 0) return err(get_last_error_message());
  return key;
}

Result<ParsedLines> lines_to_arrays(const std::string& line_1, const std::string& line_2) {
  GetSetString l1(line_1), l2(line_2), out_text;
  ParsedLines out;
  // Zeroed so positions the parser does not fill read 0.
  out.array.fill(0.0);
  if (TleLinesToArray(l1.c_str(), l2.c_str(), out.array.data(), out_text.data()) != 0)
    return err(get_last_error_message());
  out.text = out_text.value();
  return out;
}

std::pair<std::string, std::string> arrays_to_lines(const ElsetArray& array, const std::string& text) {
  GetSetString xs(text), l1, l2;
  TleGPArrayToLines(array.data(), xs.c_str(), l1.data(), l2.data());
  return {trim(l1.value()), trim(l2.value())};
}

Result<std::pair<std::string, std::string>> arrays_to_checked_lines(const ElsetArray& array,
                                                                   const std::string& text) {
  // The writer sets the last error only for a field that does not fit (or a failure).
  DllSetLastErrMsg("");
  auto lines = arrays_to_lines(array, text);
  std::string why = get_last_error_message();
  // An empty line with no message still fails, with a fixed text.
  if (!why.empty() || lines.first.empty() || lines.second.empty()) {
    return err(why.empty() ? std::string("TleGPArrayToLines: no lines written") : why);
  }
  return lines;
}

Result<std::pair<int, int>> get_check_sums(const std::string& line_1, const std::string& line_2) {
  GetSetString l1(line_1), l2(line_2);
  int c1 = 0, c2 = 0, code = 0;
  // The status comes back through code rather than a return value.
  GetCheckSums(l1.c_str(), l2.c_str(), &c1, &c2, &code);
  if (code != 0) return err(get_last_error_message());
  return std::make_pair(c1, c2);
}

Status add_check_sums(std::string& line_1, std::string& line_2) {
  auto sums = get_check_sums(line_1, line_2);
  if (!sums) return std::move(sums).take_error();
  // The double modulo keeps the digit in 0..9 for a negative sum: -13 % 10 is -3, plus 10 is 7,
  // and 7 % 10 stays 7.
  auto digit = [](int sum) { return static_cast<char>('0' + ((sum % 10) + 10) % 10); };
  line_1.push_back(digit(sums->first));
  line_2.push_back(digit(sums->second));
  return {};
}

void fix_blank_exponent_sign(std::string& line) {
  // The size checks guard each index, so a 55-byte line can have only byte 50 changed and a
  // shorter one none.
  if (line.size() >= 51 && line[50] == ' ') line[50] = '+';
  if (line.size() >= 60 && line[59] == ' ') line[59] = '+';
}

void remove(int64_t key) { (void)TleRemoveSat(key); }

}  // namespace saal::tle
