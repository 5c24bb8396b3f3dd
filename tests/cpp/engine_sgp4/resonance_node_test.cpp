// Resuming the resonance integration from a kept node: the same state and mean elements,
// bit for bit, as integrating from the epoch, for both resonances, both directions and
// times at, just off and between the integrator's 720-minute boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/sgp4_model.h"

namespace {

using namespace saalengine::sgp4;

constexpr Elements kMolniya{26000.5, 2.006, false, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-4};
constexpr Elements kGeo{26000.5, 1.0027, false, 0.0003, 0.05, 80.0, 300.0, 48.0, 0.0};

TEST(Sgp4Resonance, ResumingFromANodeGivesTheIntegrationFromEpoch) {
  const struct {
    const char* name;
    Elements el;
    int irez;
  } cases[] = {{"molniya", kMolniya, 2}, {"geo", kGeo, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Propagator p;
    ASSERT_EQ(Propagator::init(c.el, &p), kOk);
    ASSERT_EQ(p.resonance(), c.irez);
    for (double dir : {1.0, -1.0}) {
      // Nodes 0 .. 40 of this direction, stepped as a cache keeps them.
      std::vector<ResonanceNode> nodes{p.resonance_epoch_node()};
      for (int k = 1; k <= 40; ++k) {
        ResonanceNode n = nodes.back();
        p.resonance_step(dir * kResonanceStepMin, &n);
        nodes.push_back(n);
      }
      std::vector<double> spans;
      for (int k = 0; k < 40; ++k) {
        const double b = k * kResonanceStepMin;
        for (double off : {0.0, 1e-9, -1e-9, 0.37, 359.9, 719.999999})
          if (b + off >= 0.0) spans.push_back(b + off);
      }
      for (double span : spans) {
        const double t = dir * span;
        const long k = resonance_steps_to(t);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 40) << t;
        double r0[3], v0[3], r1[3], v1[3];
        MeanElements m0{}, m1{};
        const int rc0 = p.propagate(t, r0, v0, &m0);
        for (long from : {k, k / 2, 0L}) {
          const int rc1 = p.propagate(t, r1, v1, &m1, &nodes[from]);
          ASSERT_EQ(rc0, rc1);
          for (int j = 0; j < 3; ++j) {
            ASSERT_EQ(r0[j], r1[j]) << "t " << t << " from node " << from;
            ASSERT_EQ(v0[j], v1[j]) << "t " << t << " from node " << from;
          }
          ASSERT_EQ(m0.n_rad_min, m1.n_rad_min);
          ASSERT_EQ(m0.mean_anom_deg, m1.mean_anom_deg);
        }
      }
    }
  }
}

// The node count is the integrator's: it stops at the first node less than one step
// from t, so a time exactly on a boundary is reached from that boundary's node.
TEST(Sgp4Resonance, StepsToMatchTheIntegratorsStoppingRule) {
  const struct {
    double t;
    long steps;
  } rows[] = {{0.0, 0},       {719.9, 0},         {720.0, 1},        {-720.0, 1},
              {1439.9999, 1}, {1440.0, 2},        {-1e-300, 0},      {7.5e5, 1041},
              {-7.5e5, 1041}, {720.0 * 5000, 5000}, {std::nextafter(720.0, 0.0), 0}};
  for (const auto& r : rows) EXPECT_EQ(resonance_steps_to(r.t), r.steps) << r.t;
}

}  // namespace
