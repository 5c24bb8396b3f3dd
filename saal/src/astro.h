// saal::astro: frame rotations, geodetic and topocentric conversions, element conversions
// and the Sun and Moon (libastrofunc).
#pragma once

#include <array>
#include <string>

#include "saal/src/result.h"

namespace saal::astro {

// The ephemeris file and its validity span, 1960 to 2050. No status is read.
void set_jpl_ephemeris_file_path(const std::string& path);

}  // namespace saal::astro
