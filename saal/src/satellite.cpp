/*
 * Fills a zeroed 100-value array through SatStateEphCom_OS; the status is dropped, so a failed
 * call returns whatever the library left, zeros where untouched.
 */
#include "saal/src/satellite.h"

#include "saalengine/satstate.h"

namespace saal::satellite {

std::array<double, 100> get_relative_array(const std::array<double, 6>& primary,
                                           const std::array<double, 6>& secondary, int flag,
                                           double ds50_utc) {
  std::array<double, 100> out{};
  (void)SatStateEphCom_OS(primary.data(), secondary.data(), ds50_utc, flag, out.data());
  return out;
}

}  // namespace saal::satellite
