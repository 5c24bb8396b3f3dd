/*
 * Converts a KeplerianState to Cartesian form or into another frame, always through the library's
 * element order, keeping the state's epoch.
 */
#include "src/elements/keplerian_state.h"

#include "saal/src/astro.h"
#include "src/elements/cartesian_state.h"

namespace orv {

CartesianState KeplerianState::to_cartesian() const {
  auto state = saal::astro::keplerian_to_cartesian(elements.to_library_array());
  return CartesianState::from_array(epoch, state, frame);
}

KeplerianState KeplerianState::to_frame(ReferenceFrame target) const {
  CartesianState rotated = to_cartesian().to_frame(target);
  // The rotated Cartesian state comes back as osculating elements, so any mean element type of the
  // input is dropped here.
  auto lib = saal::astro::cartesian_to_keplerian(rotated.to_array());
  return KeplerianState(epoch, KeplerianElements::from_library_array(lib), target, KeplerianType::Osculating);
}

}  // namespace orv
