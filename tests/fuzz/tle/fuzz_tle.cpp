// Fuzz harness of the TLE line reader and writer (libtle).
//
// Input: line 1, a line feed, line 2 (anything after a second line feed belongs to line 2).
// For every pair the reader accepts, the writer must turn the element array back into
// lines that
//   - it writes without reporting an error,
//   - hold no '*' (the writer's mark of a field it could not hold) outside the text fields
//     copied from line 1 (classification, column 8; designator, columns 10-17),
//   - the reader accepts again, giving the same elements to within the rounding of the
//     printed fields,
//   - are written again unchanged from what the reader gave the second time.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "saalengine/dllmain.h"
#include "saalengine/tle.h"
#include "tests/fuzz/common/fuzz_support.h"

namespace {

constexpr int kArraySize = 64;
constexpr int kTextSize = SAAL_TEXT_LEN + 1;

// How closely a value must come back: |a - b| <= abs + rel * |a|, angles modulo 360.
struct Tolerance {
  int index;
  const char* name;
  double abs;
  double rel;
  bool angle;
};

// The printed resolution of each field, with a little room for the binary reading of it.
// Positions not listed must come back exactly.
constexpr Tolerance kTolerances[] = {
    {1, "epoch", 6e-9, 0.0, false},                  // 1e-8 day
    {2, "first derivative", 5.1e-9, 1e-9, false},    // up to 8 decimals
    {3, "second derivative", 1e-30, 5e-6, false},    // 5-digit mantissa
    {4, "B*", 1e-30, 5e-6, false},
    {20, "inclination", 5.1e-5, 1e-15, false},       // 1e-4 deg
    {21, "node", 5.1e-5, 1e-15, true},
    {23, "argument of perigee", 5.1e-5, 1e-15, true},
    {24, "mean anomaly", 5.1e-5, 1e-15, true},
    {25, "mean motion", 5.1e-9, 1e-15, false},       // 1e-8 rev/day
    {32, "B-term", 1e-30, 5e-6, false},
    {38, "AGOM", 5.1e-9, 1e-9, false},
};

const Tolerance* tolerance_of(int i) {
  for (const Tolerance& t : kTolerances)
    if (t.index == i) return &t;
  return nullptr;
}

bool close(const Tolerance* t, double a, double b) {
  if (t == nullptr) return a == b;
  double d = std::fabs(a - b);
  if (t->angle) {
    d = std::fmod(d, 360.0);
    d = std::fmin(d, 360.0 - d);
  }
  return d <= t->abs + t->rel * std::fabs(a);
}

// Columns of line 1 copied as text from the input rather than formatted from numbers.
bool text_column(int line, int col) { return line == 1 && (col == 8 || (col >= 10 && col <= 17)); }

void check_no_stars(int line, const char* text) {
  for (int c = 1; text[c - 1] != '\0'; ++c) {
    FUZZ_CHECK(text[c - 1] != '*' || text_column(line, c),
               "written line %d holds '*' in column %d: '%s'", line, c, text);
  }
}

// The lines of an element array; aborts when the writer reports an error.
void write_lines(const double* xa, const char* xs, char* l1, char* l2) {
  DllSetLastErrMsg("");
  TleGPArrayToLines(xa, xs, l1, l2);
  char err[kTextSize];
  GetLastErrMsg(err);
  FUZZ_CHECK(err[0] == '\0', "the writer refused an element set the reader accepted: %s", err);
  check_no_stars(1, l1);
  check_no_stars(2, l2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t lf = input.find('\n');
  const std::string in1 = input.substr(0, lf);
  const std::string in2 = lf == std::string::npos ? std::string() : input.substr(lf + 1);

  double xa[kArraySize];
  char xs[kTextSize];
  if (TleLinesToArray(in1.c_str(), in2.c_str(), xa, xs) != 0) return 0;

  char l1[kTextSize], l2[kTextSize];
  write_lines(xa, xs, l1, l2);

  double xb[kArraySize];
  char xt[kTextSize];
  if (TleLinesToArray(l1, l2, xb, xt) != 0) {
    char err[kTextSize];
    GetLastErrMsg(err);
    fuzz::fail("the reader refused the written lines\n'%s'\n'%s'\n%s", l1, l2, err);
  }
  for (int i = 0; i < kArraySize; ++i) {
    const Tolerance* t = tolerance_of(i);
    FUZZ_CHECK(close(t, xa[i], xb[i]), "position %d (%s) read %.17g, read back %.17g\n'%s'\n'%s'",
               i, t ? t->name : "exact", xa[i], xb[i], l1, l2);
  }

  char m1[kTextSize], m2[kTextSize];
  write_lines(xb, xt, m1, m2);
  FUZZ_CHECK(std::strcmp(l1, m1) == 0 && std::strcmp(l2, m2) == 0,
             "lines change when written a second time\n'%s'\n'%s'\n'%s'\n'%s'", l1, l2, m1, m2);
  return 0;
}
