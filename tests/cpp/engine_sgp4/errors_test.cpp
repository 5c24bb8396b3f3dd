// Refused inputs, error texts, failure outputs and shared use across threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/sgp4_model.h"

namespace {

using namespace saalengine::sgp4;

// A near-Earth element set (the ISS class of orbit) and a Molniya one.
constexpr Elements kLeo{26000.5, 15.5, false, 0.0006, 51.64, 120.0, 80.0, 280.0, 3.0e-4};
// kMolniya has mean motion 2.006 rev/day and e = 0.72, far from the near-Earth kLeo set.
constexpr Elements kMolniya{26000.5, 2.006, false, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-4};

TEST(Sgp4Init, RefusesUnusableElements) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* what;
    // A pointer to member lets each row name the one field it spoils. Every row starts again from
    // kLeo, so the code returned comes from that single field.
    double Elements::*field;
    double value;
    int code;
  };
  const Row rows[] = {
      {"NaN epoch", &Elements::epoch_ds50, nan, kNonFinite},
      {"infinite mean motion", &Elements::n_rev_day, inf, kNonFinite},
      {"NaN eccentricity", &Elements::ecc, nan, kNonFinite},
      {"NaN inclination", &Elements::incl_deg, nan, kNonFinite},
      {"infinite node", &Elements::node_deg, -inf, kNonFinite},
      {"NaN argument of perigee", &Elements::argp_deg, nan, kNonFinite},
      {"NaN mean anomaly", &Elements::mean_anom_deg, nan, kNonFinite},
      {"NaN B*", &Elements::bstar, nan, kNonFinite},
      {"e = 1", &Elements::ecc, 1.0, kMeanEccentricity},
      {"e > 1", &Elements::ecc, 1.5, kMeanEccentricity},
      {"e < 0", &Elements::ecc, -1e-9, kMeanEccentricity},
      {"n = 0", &Elements::n_rev_day, 0.0, kMeanMotion},
      {"n < 0", &Elements::n_rev_day, -15.0, kMeanMotion},
  };
  for (const Row& row : rows) {
    Elements el = kLeo;
    el.*row.field = row.value;
    // A fresh Propagator for each row, so no row sees state a previous failed init left behind.
    Propagator p;
    EXPECT_EQ(Propagator::init(el, &p), row.code) << row.what;
  }
}

TEST(Sgp4Errors, TextsAreDistinctAndName) {
  // Each code is paired with a word its text must contain.
  const std::pair<int, const char*> codes[] = {
      {kMeanEccentricity, "eccentricity"}, {kMeanMotion, "mean motion"},
      {kPerturbedEccentricity, "perturbed eccentricity"}, {kSemiLatusRectum, "semi-latus"},
      {kSubOrbitalEpoch, "sub-orbital"}, {kDecayed, "decayed"}, {kNonFinite, "finite"},
      {kNumericalBreakdown, "not finite"}};
  std::set<std::string> seen;
  for (const auto& [code, word] : codes) {
    const std::string text = error_text(code);
    EXPECT_NE(text.find(word), std::string::npos) << code << ": " << text;
    // insert returns false on a duplicate, so any two codes that share a text fail here.
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
  // A code that is not defined must still give a text, one containing "unknown".
  EXPECT_NE(std::string(error_text(999)).find("unknown"), std::string::npos);
}

TEST(Sgp4Propagate, NonFiniteTimeGivesCodeAndZeros) {
  for (const Elements& el : {kLeo, kMolniya}) {
    Propagator p;
    ASSERT_EQ(Propagator::init(el, &p), kOk);
    for (double t : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
      // The outputs are preset to nonzero values, so the zeros checked below can only come from
      // propagate's failure path.
      double r[3] = {1, 1, 1}, v[3] = {1, 1, 1};
      MeanElements m{};
      m.a_km = 1.0;
      EXPECT_EQ(p.propagate(t, r, v, &m), kNonFinite);
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(r[i] == 0.0 && v[i] == 0.0);
      EXPECT_EQ(m.a_km, 0.0);
    }
  }
}

// A strongly dragged satellite, run far past its decay, must only ever answer finite
// numbers or an error code.
TEST(Sgp4Propagate, FarPastDecayNeverYieldsNaN) {
  Elements el = kLeo;
  // A high mean motion and a large B* (0.02) bring decay within the million minutes scanned below.
  el.n_rev_day = 16.3;
  el.bstar = 0.02;
  Propagator p;
  ASSERT_EQ(Propagator::init(el, &p), kOk);
  bool failed = false;
  // The loop steps every 997 minutes up to 1e6, about 1004 samples; each must be finite whatever
  // code it returns.
  for (double t = 0.0; t <= 1.0e6; t += 997.0) {
    double r[3], v[3];
    MeanElements m;
    const int code = p.propagate(t, r, v, &m);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(std::isfinite(r[i]) && std::isfinite(v[i])) << t;
    ASSERT_TRUE(std::isfinite(m.a_km) && std::isfinite(m.ecc)) << t;
    failed = failed || code != kOk;
  }
  // At least one step must fail; otherwise the scan never reached the decay it is meant to test.
  EXPECT_TRUE(failed);
}

// One propagator shared read-only by several threads gives each thread the results of a
// single-threaded run (the resonance integrator keeps no state between calls).
TEST(Sgp4Propagate, SharedAcrossThreads) {
  for (const Elements& el : {kLeo, kMolniya}) {
    Propagator p;
    ASSERT_EQ(Propagator::init(el, &p), kOk);
    constexpr int kTimes = 200;
    std::vector<double> ref(kTimes * 6);
    auto run = [&p](std::vector<double>* out, int offset) {
      for (int k = 0; k < kTimes; ++k) {
        // Since 7 and 200 share no factor, j runs through every time exactly once. For offset 14,
        // k = 0, 1, 2 give j = 14, 21, 28.
        const int j = (k * 7 + offset) % kTimes;  // each thread visits times in its own order
        // nullptr for the mean elements: that output is optional and not compared here.
        p.propagate(-5000.0 + 97.3 * j, &(*out)[j * 6], &(*out)[j * 6 + 3], nullptr);
      }
    };
    run(&ref, 0);
    std::vector<std::vector<double>> got(4, std::vector<double>(kTimes * 6));
    std::vector<std::thread> threads;
    // The offsets are 1, 14, 27 and 40, so the four threads visit the same times in different
    // orders.
    for (int th = 0; th < 4; ++th) threads.emplace_back(run, &got[th], th * 13 + 1);
    for (auto& th : threads) th.join();
    // Byte-for-byte comparison, with 8 bytes per double, so results must be bitwise identical to
    // the single-threaded run, not merely close.
    for (const auto& g : got) EXPECT_EQ(std::memcmp(g.data(), ref.data(), ref.size() * 8), 0);
  }
}

}  // namespace
