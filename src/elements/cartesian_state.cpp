/*
 * Converts a CartesianState to another reference frame or to Keplerian elements. Each conversion
 * packs the state into the six-number array the astro library takes, calls one library routine and
 * unpacks the result at the same epoch. to_frame picks the rotation through rotation_for and
 * passes the epoch's day count. to_keplerian returns osculating elements in the state's own frame.
 */
#include "src/elements/cartesian_state.h"

#include "saal/src/astro.h"
#include "src/elements/keplerian_elements.h"
#include "src/elements/keplerian_state.h"
#include "src/lib/panic.h"

namespace orv {

namespace {

using Rotation = saal::astro::State (*)(double, const saal::astro::State&);

// The library rotation for a pair of distinct frames.
Rotation rotation_for(ReferenceFrame from, ReferenceFrame to) {
  namespace a = saal::astro;
  using F = ReferenceFrame;
  // from must differ from to; to_frame returns before calling here when the frames match.
  switch (from) {
    case F::TEME:
      return to == F::EFG ? a::teme_to_efg : to == F::ECR ? a::teme_to_ecr : a::teme_to_j2000;
    case F::EFG:
      return to == F::TEME ? a::efg_to_teme : to == F::ECR ? a::efg_to_ecr : a::efg_to_j2000;
    case F::ECR:
      return to == F::TEME ? a::ecr_to_teme : to == F::EFG ? a::ecr_to_efg : a::ecr_to_j2000;
    case F::J2000:
      return to == F::TEME ? a::j2000_to_teme : to == F::EFG ? a::j2000_to_efg : a::j2000_to_ecr;
  }
  // Reached only for a frame value outside the four enumerators, such as one cast from an integer.
  throw Panic("unknown reference frame");
}

}  // namespace

std::array<double, 6> CartesianState::to_array() const {
  return {position.x, position.y, position.z, velocity.x, velocity.y, velocity.z};
}

CartesianState CartesianState::from_array(const Epoch& epoch, const std::array<double, 6>& s,
                                          ReferenceFrame frame) {
  return CartesianState(epoch, CartesianVector(s[0], s[1], s[2]), CartesianVector(s[3], s[4], s[5]),
                        frame);
}

CartesianState CartesianState::to_frame(ReferenceFrame target) const {
  if (target == frame) return *this;
  auto rotated = rotation_for(frame, target)(epoch.days_since_1950, to_array());
  return from_array(epoch, rotated, target);
}

KeplerianState CartesianState::to_keplerian() const {
  auto elements = KeplerianElements::from_library_array(saal::astro::cartesian_to_keplerian(to_array()));
  return KeplerianState(epoch, elements, frame, KeplerianType::Osculating);
}

}  // namespace orv
