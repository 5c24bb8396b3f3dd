// GetCheckSums: check digits of two element lines.
//
// The modulo-10 checksum of the two-line element set format (Hoots & Roehrich, Spacetrack
// Report No. 3, 1980): over columns 1-68 (or as many as the line has), each digit adds its
// value, each '-' adds 1, every other character adds 0; the sum modulo 10 is the check
// digit of column 69.
#include <cstdio>

#include "saalengine/dllmain.h"
#include "saalengine/tle.h"
#include "tle/fields.h"

extern "C" int GetCheckSums(const char* line1, const char* line2, int* chkSum1, int* chkSum2,
                            int* errCode) {
  int c1 = 0, c2 = 0, err = 0;
  const char* lines[2] = {line1, line2};
  for (int i = 0; i < 2 && err == 0; ++i) {
    if (lines[i] == nullptr || lines[i][0] == '\0') {
      char buf[128];
      std::snprintf(buf, sizeof buf, "GetCheckSums: line %d is %s", i + 1,
                    lines[i] == nullptr ? "missing (NULL pointer)" : "empty");
      DllSetLastErrMsg(buf);
      err = i + 1;
    }
  }
  if (err == 0) {
    c1 = saalengine::tle::checksum(line1, saalengine::tle::kDataColumns);
    c2 = saalengine::tle::checksum(line2, saalengine::tle::kDataColumns);
  }
  if (chkSum1) *chkSum1 = c1;
  if (chkSum2) *chkSum2 = c2;
  if (errCode) *errCode = err;
  return err;
}
