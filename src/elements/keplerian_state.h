// KeplerianState: Keplerian elements tied to an epoch, a reference frame and an element
// type (the form a TLE and a satellite hold).
#pragma once

#include "src/elements/keplerian_elements.h"
#include "src/enums/keplerian_type.h"
#include "src/enums/reference_frame.h"
#include "src/time/epoch.h"

namespace orv {

struct CartesianState;

struct KeplerianState {
  KeplerianElements elements;
  Epoch epoch;
  KeplerianType keplerian_type = KeplerianType::Osculating;
  ReferenceFrame frame = ReferenceFrame::TEME;

  KeplerianState() = default;
  KeplerianState(const Epoch& e, const KeplerianElements& el, ReferenceFrame f, KeplerianType t)
      : elements(el), epoch(e), keplerian_type(t), frame(f) {}

  double apoapsis() const { return elements.apoapsis(); }
  double periapsis() const { return elements.periapsis(); }
  // Mean motion (rev/day) by the state's own element type.
  double mean_motion() const { return elements.get_mean_motion(keplerian_type); }

  // Position and velocity of the elements taken as osculating (the type is not consulted),
  // same epoch and frame.
  CartesianState to_cartesian() const;
  // Through Cartesian form into `target` and back to elements; the result is typed
  // Osculating, also when `target` is the own frame.
  KeplerianState to_frame(ReferenceFrame target) const;
};

}  // namespace orv
