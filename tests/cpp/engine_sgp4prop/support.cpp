/*
 * Helpers that take element sets from text lines or from mean elements, put them into the TLE
 * store and SGP4, and propagate them by key. An ElementSet comes from read_lines, type2_set or
 * type4_set. load adds it to the store and initialises SGP4, and returns the key that prop_all and
 * state_at propagate. release undoes both steps. Failures are reported through last_error, which
 * reads the library's last error message. read_fixture parses the reference-state text file, and
 * the remaining functions are small vector, orbit and threading checks used by the tests.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace sgp4prop_test {

ElementSet read_lines(const std::string& line1, const std::string& line2) {
  ElementSet set;
  // Zero-filled with one spare byte, so if the call writes at most SAAL_TEXT_LEN characters, the
  // conversion to std::string still finds a terminator.
  char xs[SAAL_TEXT_LEN + 1] = {0};
  const int rc = TleLinesToArray(line1.c_str(), line2.c_str(), set.xa.data(), xs);
  // EXPECT rather than ASSERT: a failed read marks the test failed but still returns the set, so
  // the caller carries on.
  EXPECT_EQ(rc, 0) << last_error();
  set.xs = xs;
  return set;
}

int64_t load(const ElementSet& set) {
  char xs[SAAL_TEXT_LEN + 1] = {0};
  // strncpy stops after SAAL_TEXT_LEN characters and leaves a longer text unterminated, but the
  // buffer's last byte was zeroed and is never written, so the copy always ends.
  std::strncpy(xs, set.xs.c_str(), SAAL_TEXT_LEN);
  const int64_t key = TleAddSatFrArray(set.xa.data(), xs);
  // A non-positive key means the store rejected the set; SGP4 is not touched.
  if (key <= 0) return 0;
  if (Sgp4InitSat(key) != 0) {
    // The message is saved before the removal and set again after it, so last_error() after a
    // failed load reports the initialisation failure.
    const std::string why = last_error();
    TleRemoveSat(key);
    DllSetLastErrMsg(why.c_str());
    return 0;
  }
  return key;
}

void release(int64_t key) {
  // Reverse of load's order: SGP4 first, then the stored set it was initialised from.
  Sgp4RemoveSat(key);
  TleRemoveSat(key);
}

std::string last_error() {
  char msg[SAAL_TEXT_LEN + 1];
  GetLastErrMsg(msg);
  return msg;
}

ElementSet type2_set(const MeanSet& m, int satnum) {
  ElementSet set;
  // All 64 slots start at zero, so every field not assigned below is 0.
  set.xa.fill(0.0);
  set.xa[0] = satnum;
  set.xa[1] = m.epoch_ds50;
  set.xa[4] = m.bstar;
  // Slot 5 holds the element-set type, which is 2 here and overwritten with 4 by type4_set.
  set.xa[5] = 2;
  set.xa[20] = m.incl;
  set.xa[21] = m.node;
  set.xa[22] = m.ecc;
  set.xa[23] = m.argp;
  set.xa[24] = m.ma;
  set.xa[25] = m.n_rev_day;
  set.xs = "U24001A";
  return set;
}

ElementSet type4_set(const MeanSet& m, double agom, int satnum) {
  // B* is moved out of slot 4 into slot 32 as a B-term. For example, bstar 1.0e-4 gives
  // 1.2741621e-3.
  ElementSet set = type2_set(m, satnum);
  set.xa[4] = 0.0;
  set.xa[5] = 4;
  set.xa[32] = m.bstar * 12.741621;
  set.xa[38] = agom;
  return set;
}

Array prop_all(int64_t key, double t_min) {
  Array out{};
  // out starts zeroed, and a non-zero status only records a test failure; the array is returned
  // either way.
  const int rc = Sgp4PropAll(key, 0, t_min, out.data());
  EXPECT_EQ(rc, 0) << last_error();
  return out;
}

State state_at(int64_t key, double t_min) {
  const Array a = prop_all(key, t_min);
  // Slots 2-4 of the output are taken as position and slots 5-7 as velocity.
  return State{{a[2], a[3], a[4]}, {a[5], a[6], a[7]}};
}

std::vector<OracleCase> read_fixture() {
  std::vector<OracleCase> cases;
  // If the file cannot be opened, getline fails at once and an empty vector is returned.
  std::ifstream in(ORV_SOURCE_DIR "/tests/cpp/engine_sgp4prop/sgp4_states.txt");
  std::string line;
  while (std::getline(in, line)) {
    // rfind(prefix, 0) == 0 is a starts-with test. Lines of the other kinds attach to the latest
    // case and are dropped before the first one.
    if (line.rfind("case ", 0) == 0) {
      cases.push_back(OracleCase{line.substr(5), "", "", {}});
    } else if (line.rfind("l1 ", 0) == 0 && !cases.empty()) {
      cases.back().line1 = line.substr(3);
    } else if (line.rfind("l2 ", 0) == 0 && !cases.empty()) {
      cases.back().line2 = line.substr(3);
    } else if (line.rfind("s ", 0) == 0 && !cases.empty()) {
      std::istringstream f(line.substr(2));
      OracleState s{};
      // A short or malformed line stops extraction, and the fields not yet read keep their zero
      // from OracleState{}.
      f >> s.t >> s.r[0] >> s.r[1] >> s.r[2] >> s.v[0] >> s.v[1] >> s.v[2];
      cases.back().states.push_back(s);
    }
  }
  return cases;
}

double norm3(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

double dist3(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return norm3(d);
}

void kep_vectors(const double kep[6], double e_vec[3], double h_vec[3]) {
  constexpr double d2r = 3.14159265358979323846 / 180.0;
  const double i = kep[2] * d2r, node = kep[4] * d2r, w = kep[5] * d2r;
  // Unit vector toward periapsis, built from node, argument of periapsis and inclination.
  const double p[3] = {std::cos(node) * std::cos(w) - std::sin(node) * std::sin(w) * std::cos(i),
                       std::sin(node) * std::cos(w) + std::cos(node) * std::sin(w) * std::cos(i),
                       std::sin(w) * std::sin(i)};
  // Unit normal of the orbit plane.
  const double wv[3] = {std::sin(i) * std::sin(node), -std::sin(i) * std::cos(node), std::cos(i)};
  // h = sqrt(mu a (1 - e^2)). For example, a = 7000 km and e = 0 give about 52822 km^2/s.
  const double h = std::sqrt(398600.8 * kep[0] * (1.0 - kep[1] * kep[1]));
  for (int k = 0; k < 3; ++k) {
    e_vec[k] = kep[1] * p[k];
    h_vec[k] = h * wv[k];
  }
}

void expect_same_on_all_threads(std::size_t n, const std::function<bool(std::size_t)>& same) {
  // hardware_concurrency may return 0; the max keeps at least four threads.
  const unsigned n_threads = std::max(4u, std::thread::hardware_concurrency());
  // One counter per thread, so threads write separate elements and need no lock.
  std::vector<long> wrong(n_threads, 0);
  std::vector<std::thread> threads;
  for (unsigned id = 0; id < n_threads; ++id) {
    // Everything except id is shared by reference, so same must tolerate concurrent calls.
    threads.emplace_back([&, id] {
      std::vector<std::size_t> order(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = i;
      // Seeding with the thread id gives each thread a different order that repeats from run to
      // run.
      std::shuffle(order.begin(), order.end(), std::mt19937(id));
      for (std::size_t i : order)
        if (!same(i)) ++wrong[id];
    });
  }
  for (auto& t : threads) t.join();
  // The counters are read only after every join, so no thread is still writing them.
  for (unsigned id = 0; id < n_threads; ++id) EXPECT_EQ(wrong[id], 0) << "thread " << id;
}

}  // namespace sgp4prop_test
