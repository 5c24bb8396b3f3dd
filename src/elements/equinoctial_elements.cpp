/*
 * Converts between equinoctial and Keplerian elements through the library's six-element arrays,
 * reordering the Keplerian elements to and from the library's order.
 */
#include "src/elements/equinoctial_elements.h"

#include "saal/src/astro.h"
#include "src/elements/keplerian_elements.h"

namespace orv {

EquinoctialElements EquinoctialElements::from_keplerian(const KeplerianElements& elements) {
  return from_array(saal::astro::keplerian_to_equinoctial(elements.to_library_array()));
}

KeplerianElements EquinoctialElements::to_keplerian() const {
  return KeplerianElements::from_library_array(saal::astro::equinoctial_to_keplerian(to_array()));
}

}  // namespace orv
