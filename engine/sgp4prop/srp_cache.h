// The radiation-pressure integration of one element set, kept as it is computed
// (engine-internal).
//
// The model (srp.cpp) integrates the change z of the mean orbit from the epoch with
// fourth-order Runge-Kutta steps of one day, the boundaries at whole days from the epoch,
// the last step partial. SrpCache keeps the whole-day nodes (z and its rate there), in both
// directions, extended as far as times are asked for: the change at t costs the partial
// step from the node before t, and equals what integrating from the epoch gives. A step
// that fails (the mean orbit cannot be propagated, or the eccentricity reaches 1) ends the
// nodes of its direction, and every time past it reports that failure, as the integration
// from the epoch would.
//
// Threads: nodes are published with release/acquire and never change (AppendOnlyArray), so
// reads take no lock; extending a direction takes its mutex. The cache belongs to one
// Satellite (its propagator, model and resonance nodes) and dies with it.
#pragma once

#include <atomic>

#include "core/sgp4_model.h"
#include "sgp4prop/append_only.h"
#include "sgp4prop/resonance_cache.h"
#include "sgp4prop/srp.h"

namespace saalengine::sgp4prop {

// The nodes reach this far from the epoch, in days; farther times fail with kSrpSpan.
constexpr double kSrpMaxSpanDays = 250000.0;

// The SGP4 mean orbit, its frame and the acceleration at one time.
struct SrpPoint {
  sgp4::MeanOrbit mean;
  SrpFrame frame;
  double accel[3];
};

class SrpCache {
 public:
  // The change (d a_f, d a_g, d chi, d psi) of the equinoctial elements at t minutes from
  // the epoch. at_t->mean holds on entry the mean orbit of the propagation to t (done
  // without error), `state` (may be null) the angles of its state; at_t's frame is always
  // filled, its acceleration on success. Returns 0,
  // the core's error code when the mean orbit cannot be propagated on the way,
  // kSrpEccentricity when the changed eccentricity reaches 1, or kSrpSpan past
  // kSrpMaxSpanDays; delta is then zero. Zero change at t = 0 or AGOM 0.
  int delta(const sgp4::Propagator& prop, const SrpModel& srp, const ResonanceCache& res,
            double t_min, const sgp4::StateAngles* state, SrpPoint* at_t,
            double delta[4]) const;

  struct Node {
    double z[4];
    double rate[4];  // dz/dt at the node (valid when rate_ok)
    bool rate_ok;
    SunAnomaly sun;  // the Sun at the node, to move it within the step
  };

 private:
  struct Direction {
    AppendOnlyArray<Node, 6, 12> nodes;  // node k at k days from the epoch
    std::atomic<int> stop{0};            // why the step from the last node fails, or 0
  };
  mutable Direction forward_, backward_;
};

// The point at tau minutes from the epoch (the Sun moved from `sun` when given, the frame
// turned from the angles `angles` of a near time when given): 0 or the core's error code
// of the propagation to tau (a decay counts as success: the mean elements are written all
// the same).
int srp_point(const sgp4::Propagator& prop, const SrpModel& srp, const ResonanceCache& res,
              double tau, const SunAnomaly* sun, SrpPoint* out,
              const FrameAngles* angles = nullptr);

}  // namespace saalengine::sgp4prop
