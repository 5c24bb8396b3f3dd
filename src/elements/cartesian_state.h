// CartesianState: position (km) and velocity (km/s) at an epoch in one reference frame.
#pragma once

#include <array>

#include "src/elements/cartesian_vector.h"
#include "src/enums/reference_frame.h"
#include "src/time/epoch.h"

namespace orv {

struct KeplerianState;

struct CartesianState {
  Epoch epoch;
  CartesianVector position;
  CartesianVector velocity;
  ReferenceFrame frame = ReferenceFrame::TEME;

  CartesianState() = default;
  CartesianState(const Epoch& e, const CartesianVector& p, const CartesianVector& v, ReferenceFrame f)
      : epoch(e), position(p), velocity(v), frame(f) {}

  // The state in `target`: a copy for the own frame, else the library rotation chosen by
  // the (source, target) pair at the epoch's day count as stored (its time system is
  // carried, not used). Cannot fail.
  CartesianState to_frame(ReferenceFrame target) const;
  // Osculating Keplerian elements of the state, in the state's own frame and epoch.
  KeplerianState to_keplerian() const;

  // (position x, y, z, velocity x, y, z)
  std::array<double, 6> to_array() const;
  static CartesianState from_array(const Epoch& epoch, const std::array<double, 6>& state,
                                   ReferenceFrame frame);
};

}  // namespace orv
