// Helpers shared by the libsgp4prop tests: loading element sets into the TLE store and
// SGP4, the python3-sgp4 fixture, and small vector helpers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"

namespace sgp4prop_test {

using Array = std::array<double, 64>;

struct ElementSet {
  Array xa{};
  std::string xs;  // classification letter and designator
};

// Reads two lines with TleLinesToArray (fails the current test on error).
ElementSet read_lines(const std::string& line1, const std::string& line2);

// Adds the set to the TLE store and initialises SGP4 for it. Returns the key, or 0 when
// either step fails (the last error then says why; a stored set is removed again).
int64_t load(const ElementSet& set);

// Removes a key from SGP4 and from the TLE store.
void release(int64_t key);

std::string last_error();

// A type 2 (or 4) element set built from mean elements, B* and AGOM.
struct MeanSet {
  double epoch_ds50;
  double n_rev_day;  // Brouwer mean motion
  double ecc, incl, node, argp, ma;
  double bstar = 0.0;
};
ElementSet type2_set(const MeanSet& m, int satnum = 90001);
// Type 4: B-term = 12.741621 B*, AGOM in m^2/kg.
ElementSet type4_set(const MeanSet& m, double agom, int satnum = 90002);

struct State {
  double r[3], v[3];
};

// Sgp4PropAll with time type 0; fails the current test on a non-zero status.
Array prop_all(int64_t key, double t_min);
State state_at(int64_t key, double t_min);

// One python3-sgp4 case of sgp4_states.txt.
struct OracleState {
  double t;
  double r[3], v[3];
};
struct OracleCase {
  std::string name, line1, line2;
  std::vector<OracleState> states;
};
std::vector<OracleCase> read_fixture();

double norm3(const double a[3]);
double dist3(const double a[3], const double b[3]);

// Eccentricity vector and angular momentum vector (km^2/s, mu = 398600.8) of Keplerian
// elements in the library order.
void kep_vectors(const double kep[6], double e_vec[3], double h_vec[3]);

// Runs at least four threads (one per hardware thread) that each call same(i) for every
// i < n, in an order shuffled per thread, and fails the current test for every thread that
// met a call returning false.
void expect_same_on_all_threads(std::size_t n, const std::function<bool(std::size_t)>& same);

}  // namespace sgp4prop_test
