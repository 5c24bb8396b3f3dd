// GetCheckSums: the modulo-10 checksum of columns 1-68 against the check digits printed on
// published lines and against sums done by hand.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "saalengine/dllmain.h"

namespace {

// Each result starts at -1, so an output that GetCheckSums leaves unwritten still shows as -1 and
// fails the checks below.
struct Sums {
  int ret, c1, c2, err;
};

Sums sums(const char* l1, const char* l2) {
  Sums s{-1, -1, -1, -1};
  s.ret = GetCheckSums(l1, l2, &s.c1, &s.c2, &s.err);
  return s;
}

// The computed check digits must equal the digit printed in column 69 (index 68) of each line, for
// the ISS set and for every fixture.
TEST(TleChecksum, MatchesPrintedCheckDigits) {
  const Sums iss = sums(tle_test::kIssLine1, tle_test::kIssLine2);
  EXPECT_EQ(iss.err, 0);
  EXPECT_EQ(iss.ret, 0);
  EXPECT_EQ(iss.c1, tle_test::kIssLine1[68] - '0');
  EXPECT_EQ(iss.c2, tle_test::kIssLine2[68] - '0');
  EXPECT_EQ(iss.c1, 7);
  EXPECT_EQ(iss.c2, 7);
  for (const auto& f : tle_test::fixtures()) {
    const Sums s = sums(f.line1, f.line2);
    EXPECT_EQ(s.err, 0) << f.name;
    EXPECT_EQ(s.c1, f.line1[68] - '0') << f.name;
    EXPECT_EQ(s.c2, f.line2[68] - '0') << f.name;
  }
}

// Each digit counts its value, each '-' counts 1 and every other character counts 0; the result is
// the sum modulo 10. For example, 68 nines give 612, so 2.
TEST(TleChecksum, HandSums) {
  struct Case {
    std::string line;
    int want;
  };
  const Case cases[] = {
      {"1 2-3", 7},                          // 1 + 2 + 1 (minus) + 3
      {"+9.9", 8},                           // '+' and '.' count 0: 18
      {"ABC xyz", 0},                        // letters count 0
      {"-----", 5},
      {std::string(68, '9') + "5", 2},       // 612; column 69 is not summed
      {std::string(68, '1') + "99999", 8},   // only columns 1-68: 68
      {"12\r\n", 3},
  };
  for (const Case& c : cases) {
    const Sums s = sums(c.line.c_str(), "2");
    EXPECT_EQ(s.err, 0) << c.line;
    EXPECT_EQ(s.c1, c.want) << c.line;
    EXPECT_EQ(s.c2, 2);
  }
}

TEST(TleChecksum, MissingOrEmptyLineFails) {
  struct Case {
    const char* l1;
    const char* l2;
    const char* expect;
  };
  const Case cases[] = {{nullptr, "2 1", "line 1"}, {"1 1", nullptr, "line 2"},
                        {"", "2 1", "line 1 is empty"}, {"1 1", "", "line 2 is empty"}};
  for (const Case& c : cases) {
    // Clearing the message first makes sure any text found afterwards was written by this call.
    DllSetLastErrMsg("");
    const Sums s = sums(c.l1, c.l2);
    EXPECT_NE(s.err, 0) << c.expect;
    // On failure the return value and the error output carry the same nonzero code.
    EXPECT_EQ(s.ret, s.err);
    const std::string e = tle_test::last_error();
    EXPECT_NE(e.find("GetCheckSums"), std::string::npos) << e;
    EXPECT_NE(e.find(c.expect), std::string::npos) << e;
  }
}

}  // namespace
