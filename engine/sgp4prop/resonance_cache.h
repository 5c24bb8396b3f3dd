// The resonance integration of a resonant deep-space orbit, kept as it is computed
// (engine-internal).
//
// SGP4 integrates the 12 h and 24 h resonance terms from the epoch in steps of 720 min on
// every call (core/sgp4_deep_space.h). ResonanceCache keeps the nodes of those steps, in
// both directions, extended as far as times are asked for, so a propagation resumes from
// the node the integration would finish from and gives the same result bit for bit at a
// cost that does not grow with the time from epoch. Reads take no lock; extending takes
// the direction's mutex. Nodes are kept for about 700 years on either side of the epoch;
// farther out a propagation resumes from the last node kept (the satellites refuse such
// times before: kResonanceMaxSpanDays).
#pragma once

#include "core/sgp4_model.h"
#include "sgp4prop/append_only.h"

namespace saalengine::sgp4prop {

// The span (days either side of the epoch) within which a satellite's resonant orbit is
// propagated from kept nodes; farther times are refused (kResonanceSpan), as integrating
// there from the last node would cost in proportion to the distance.
constexpr double kResonanceMaxSpanDays = 250000.0;

class ResonanceCache {
 public:
  // The node from which propagating p to t minutes from epoch resumes (Propagator::
  // propagate's `resonance`), or nullptr when p's orbit is not resonant or t is not
  // finite. p must be the propagator the cache belongs to.
  const sgp4::ResonanceNode* node_for(const sgp4::Propagator& p, double t) const;

 private:
  using Nodes = AppendOnlyArray<sgp4::ResonanceNode, 7, 12>;  // 524,160 nodes, 262,080 days
  static_assert((Nodes::kCapacity - 1) * sgp4::kResonanceStepMin / 1440.0 > kResonanceMaxSpanDays);
  mutable Nodes forward_, backward_;  // node k at +-k * 720 min; node 0 (epoch) in both
};

}  // namespace saalengine::sgp4prop
