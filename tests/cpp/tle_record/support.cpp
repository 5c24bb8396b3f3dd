/*
 * Shared helpers for the TLE record tests. The library is started once during static
 * initialisation through kStarted, before any test runs. load turns a pair of lines into a TLE.
 * in_tle_store and in_sgp4 test for a key by checking that a library read returns 0, and distance
 * is the Euclidean norm of a difference.
 */
#include "tests/cpp/tle_record/support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "saal/src/lib.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"

namespace orv::test {

namespace {
// The start-up the module runs at load time (key mode 1).
const bool kStarted = (saal::initialize(), true);
}  // namespace

TLE load(const std::pair<std::string, std::string>& lines, const char* name) {
  auto tle = name ? TLE::from_lines(name, lines.first, lines.second) : TLE::from_lines(lines.first, lines.second);
  // A refused pair is logged as a non-fatal failure, and a default TLE is returned so the calling
  // test keeps running.
  if (!tle) {
    ADD_FAILURE() << "lines refused: " << tle.error();
    return TLE{};
  }
  return std::move(*tle);
}

bool in_tle_store(int64_t key) {
  double xa[64];
  char xs[513];
  return TleGetSatArrays(key, xa, xs) == 0;
}

bool in_sgp4(int64_t key) {
  double out[64];
  return Sgp4PropAll(key, 0, 0.0, out) == 0;
}

double distance(const CartesianVector& a, const CartesianVector& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace orv::test
