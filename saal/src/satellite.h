// saal::satellite: relative state of two TEME states (libsatstate).
#pragma once

#include <array>

namespace saal::satellite {

// The 100-value relative-state array of the secondary relative to the primary (flag 1 by
// every caller; status not read).
std::array<double, 100> get_relative_array(const std::array<double, 6>& primary,
                                           const std::array<double, 6>& secondary, int flag,
                                           double ds50_utc);

}  // namespace saal::satellite
