// TleLinesToArray against python3-sgp4's reader (run as an oracle, Satrec.twoline2rv) on
// the element sets of its verification file SGP4-VER.TLE and on the fixtures, and
// TleGPArrayToLines writing those real element sets back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {
using tle_test::Arrays;
using tle_test::read_lines;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kVerFile = "/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE";

struct Pair {
  std::string l1, l2;        // the 68 data columns
  std::string full1, full2;  // with column 69, as python3-sgp4 requires
};

// Element line pairs of SGP4-VER.TLE. Several of its test cases carry stale check digits
// (they are edited copies of other sets), so our reader gets the 68 data columns.
std::vector<Pair> ver_pairs() {
  std::vector<Pair> out;
  std::ifstream in(kVerFile);
  std::string line, prev;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("2 ", 0) == 0 && prev.rfind("1 ", 0) == 0 && line.size() >= 68 &&
        prev.size() >= 68) {
      out.push_back({prev.substr(0, 68), line.substr(0, 68), prev.substr(0, 69),
                     line.substr(0, 69)});
    }
    prev = line;
  }
  return out;
}

// Fields as python3-sgp4 reads them, converted back to the units printed on the lines.
constexpr const char* kScript = R"(
import math, sys
from sgp4.api import Satrec
lines = open(sys.argv[1]).read().split('\n')
k = 1440.0 / (2.0 * math.pi)
d = 180.0 / math.pi
for i in range(0, len(lines) - 1, 2):
    s = Satrec.twoline2rv(lines[i], lines[i + 1])
    print(repr(float(s.satnum)), repr(s.jdsatepoch - 2433281.5 + s.jdsatepochF),
          repr(s.ndot * k * 1440.0), repr(s.nddot * k * 1440.0 * 1440.0), repr(s.bstar),
          repr(s.inclo * d), repr(s.nodeo * d), repr(s.ecco), repr(s.argpo * d),
          repr(s.mo * d), repr(s.no_kozai * k), repr(float(s.revnum)), repr(float(s.elnum)))
)";

// Writes text to a new temporary file; its path, or empty.
std::string temp_file(const std::string& text) {
  char path[] = "/tmp/orv_tle_oracle_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!ok) {
    std::remove(path);
    return {};
  }
  return path;
}

// Runs the oracle on the pairs; one row of 13 values per pair, or empty when it cannot run.
std::vector<std::vector<double>> oracle(const std::vector<Pair>& pairs) {
  std::string text;
  for (const Pair& p : pairs) text += p.full1 + "\n" + p.full2 + "\n";
  const std::string script = temp_file(kScript), data = temp_file(text);
  std::vector<std::vector<double>> rows;
  if (!script.empty() && !data.empty()) {
    const std::string cmd = std::string(kPython) + " " + script + " " + data + " 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[1024];
      while (std::fgets(buf, sizeof buf, p)) {
        std::istringstream row(buf);
        std::vector<double> v;
        double x;
        while (row >> x) v.push_back(x);
        rows.push_back(v);
      }
      pclose(p);
    }
  }
  if (!script.empty()) std::remove(script.c_str());
  if (!data.empty()) std::remove(data.c_str());
  return rows;
}

bool have_oracle() {
  return access(kPython, X_OK) == 0 && access(kVerFile, R_OK) == 0;
}

TEST(TleOracle, FieldsMatchPythonSgp4) {
  if (!have_oracle()) GTEST_SKIP() << "python3-sgp4 is not installed";
  std::vector<Pair> pairs = ver_pairs();
  ASSERT_GE(pairs.size(), 30u);
  for (const auto& f : tle_test::fixtures()) {
    pairs.push_back({tle_test::data_columns(f.line1), tle_test::data_columns(f.line2), f.line1,
                     f.line2});
  }
  const auto rows = oracle(pairs);
  ASSERT_EQ(rows.size(), pairs.size()) << "the python3-sgp4 oracle did not run";

  double worst_epoch = 0.0, worst_rel = 0.0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Arrays a = read_lines(pairs[i].l1.c_str(), pairs[i].l2.c_str());
    ASSERT_EQ(a.status, 0) << pairs[i].l1 << "\n" << pairs[i].l2 << "\n" << a.error;
    const auto& o = rows[i];
    ASSERT_EQ(o.size(), 13u);
    const bool xp = a.xa[5] == 4.0;
    // ours, oracle: satellite number, epoch, derivative fields, B*, elements, counts
    const double ours[13] = {a.xa[0],  a.xa[1],  xp ? a.xa[38] : a.xa[2], a.xa[3],
                             xp ? a.xa[32] : a.xa[4], a.xa[20], a.xa[21], a.xa[22],
                             a.xa[23], a.xa[24], a.xa[25], a.xa[26], a.xa[27]};
    // python3-sgp4 keeps the epoch as a Julian date split in two parts, rounded to 1e-8
    // day in the fraction; the other values go through its unit conversions and back.
    EXPECT_NEAR(ours[1], o[1], 2e-9) << pairs[i].l1;
    worst_epoch = std::max(worst_epoch, std::fabs(ours[1] - o[1]));
    for (int k = 0; k < 13; ++k) {
      if (k == 1 || (xp && k == 3)) continue;  // epoch above; XP sets: nddot not kept
      const double tol = 1e-13 * std::max(1.0, std::fabs(o[k]));
      EXPECT_NEAR(ours[k], o[k], tol) << "value " << k << " of\n" << pairs[i].l1 << "\n"
                                      << pairs[i].l2;
      worst_rel = std::max(worst_rel, std::fabs(ours[k] - o[k]) / std::max(1.0, std::fabs(o[k])));
    }
  }
  std::printf("largest epoch difference %.3g day, largest relative field difference %.3g\n",
              worst_epoch, worst_rel);
}

// Real element sets written back: the same 68 columns, except where the published layout
// has two spellings of one value, which the writer spells one way: an exponent "-0" is
// written "+0", a blank ephemeris type '0'.
TEST(TleOracle, VerificationSetsWriteBackUnchanged) {
  if (access(kVerFile, R_OK) != 0) GTEST_SKIP() << "SGP4-VER.TLE is not installed";
  const std::vector<Pair> pairs = ver_pairs();
  ASSERT_GE(pairs.size(), 30u);
  for (const Pair& p : pairs) {
    const Arrays a = read_lines(p.l1.c_str(), p.l2.c_str());
    ASSERT_EQ(a.status, 0) << a.error;
    char l1[SAAL_TEXT_LEN + 1], l2[SAAL_TEXT_LEN + 1];
    TleGPArrayToLines(a.xa.data(), a.xs.data(), l1, l2);
    std::string want1 = p.l1;
    for (std::size_t col : {45u, 54u}) {  // first column of each exponent field
      if (want1.compare(col + 5, 2, "-0") == 0) want1[col + 5] = '+';
    }
    if (want1[62] == ' ') want1[62] = '0';
    EXPECT_EQ(std::string(l1), want1);
    EXPECT_EQ(std::string(l2), p.l2);
  }
}

}  // namespace
