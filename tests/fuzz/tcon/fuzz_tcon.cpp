// Fuzz harness of the time-constants loader (libtimefunc).
//
// Input: the content of a time-constants file. Before each input a small valid table is
// loaded. Then:
//   - a refused file leaves that table in force (UT1, TAI and polar motion unchanged at its
//     dates);
//   - an accepted file gives finite UT1, TAI and polar motion, and a Greenwich angle in
//     [0, 2 pi), at the date of each of its records and halfway to the next.
// Loads run with leak detection on: replacing a table must not lose the old one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "saalengine/timefunc.h"
#include "tests/fuzz/common/fuzz_support.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

const char kReferenceTable[] =
    "# date        TAI-UTC  UT1-UTC     xp         yp\n"
    "2021-06-01    37       -0.1502     0.1731     0.4120\n"
    "2021-06-02    37       -0.1511     0.1745     0.4107\n"
    "2021-06-03    37       -0.1519     0.1760     0.4093\n";
constexpr double kReferenceDates[] = {26085.0, 26085.5, 26086.25, 26087.0};  // ds50 UTC

struct Snapshot {
  double ut1, tai, xp, yp;
  bool operator==(const Snapshot& o) const {
    return ut1 == o.ut1 && tai == o.tai && xp == o.xp && yp == o.yp;
  }
};

Snapshot snapshot(double ds50) {
  Snapshot s{UTCToUT1(ds50), UTCToTAI(ds50), 0.0, 0.0};
  TConGetPolarMotion(ds50, &s.xp, &s.yp);
  return s;
}

// The UTC day counts of the records' dates as the lines give them (lines end at LF or CR;
// lines that do not start with a date are skipped; at most 64).
std::vector<double> record_dates(const std::string& text) {
  std::vector<double> out;
  std::size_t start = 0;
  while (start < text.size() && out.size() < 64) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    int y = 0, m = 0, d = 0;
    if (std::sscanf(line.c_str(), " %d-%d-%d", &y, &m, &d) == 3 && y > -5000 && y < 10000 &&
        m >= 1 && m <= 12 && d >= 1 && d <= 31)
      out.push_back(TimeComps2ToUTC(y, m, d, 0, 0, 0.0));
  }
  return out;
}

void probe(double ds50) {
  const Snapshot s = snapshot(ds50);
  FUZZ_CHECK(std::isfinite(s.ut1) && std::isfinite(s.tai) && std::isfinite(s.xp) && std::isfinite(s.yp),
             "at ds50 %.17g: UT1 %g, TAI %g, xp %g, yp %g", ds50, s.ut1, s.tai, s.xp, s.yp);
  const double theta = ThetaGrnwchFK5(s.ut1);
  FUZZ_CHECK(theta >= 0.0 && theta < kTwoPi, "at ds50 %.17g: Greenwich angle %.17g", ds50, theta);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile reference_file("tcon-reference");
  static const fuzz::ScratchFile file("tcon");
  static const std::string reference_path = reference_file.write(kReferenceTable);

  FUZZ_CHECK(TConLoadFile(reference_path.c_str()) == 0, "the reference table was refused");
  Snapshot before[std::size(kReferenceDates)];
  for (std::size_t i = 0; i < std::size(kReferenceDates); ++i) before[i] = snapshot(kReferenceDates[i]);

  if (TConLoadFile(file.write(data, size).c_str()) != 0) {
    for (std::size_t i = 0; i < std::size(kReferenceDates); ++i)
      FUZZ_CHECK(snapshot(kReferenceDates[i]) == before[i],
                 "a refused file changed the constants at ds50 %g", kReferenceDates[i]);
    return 0;
  }
  const std::vector<double> dates =
      record_dates(std::string(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i < dates.size(); ++i) {
    probe(dates[i]);
    if (i + 1 < dates.size()) probe(0.5 * (dates[i] + dates[i + 1]));
  }
  return 0;
}
