// Test helpers for the SGP4 tests: a fixed-column reader of two-line element sets (only
// the fields SGP4 uses) and readers of the reference files.
#pragma once

#include <string>
#include <vector>

#include "core/sgp4_model.h"

namespace sgp4test {

// Element set read from two lines, plus the start/stop/step minutes that the published
// verification set appends after column 69 of line 2 (zero when absent).
struct TleCase {
  std::string satnum;
  saalengine::sgp4::Elements el{};
  double start = 0.0, stop = 0.0, step = 0.0;
};

// Reads the fields by column (Spacetrack Report No. 3 layout). The epoch becomes a day
// count from 1950 Jan 0.0: two-digit years below 57 are 20xx.
TleCase read_tle(const std::string& line1, const std::string& line2);

// One printed state of the published verification output.
struct RefState {
  double t;
  double r[3], v[3];
};

// Case of the published verification set: element set and its printed states in order.
struct VerificationCase {
  TleCase tle;
  std::vector<RefState> states;
};

// Directory of python3-sgp4's data files (SGP4-VER.TLE, tcppver.out).
std::string sgp4_data_dir();

// Reads SGP4-VER.TLE and tcppver.out and pairs their cases in file order. Empty when the
// files cannot be read.
std::vector<VerificationCase> read_verification_set();

// One propagation of the oracle fixture.
struct OracleState {
  double t;
  int code;
  bool has_state;
  bool has_mean;
  double r[3], v[3];
  double am, em, im, Om, om, mm, nm;  // reference mean elements (ER, rad, rad/min)
};

struct OracleCase {
  std::string name;
  TleCase tle;
  int init_code;
  double no_brouwer;  // reference Brouwer mean motion at epoch, rad/min
  std::vector<OracleState> states;
};

// Reads tests/data/sgp4_oracle.txt (written by make_oracle.py). Empty when unreadable.
std::vector<OracleCase> read_oracle_fixture();

}  // namespace sgp4test
