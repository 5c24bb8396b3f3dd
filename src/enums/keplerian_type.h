// Element-set type; the values are the TLE ephemeris-type codes.
#pragma once

#include <cstdint>

namespace orv {

enum class KeplerianType : std::uint8_t { MeanKozaiGP = 0, MeanBrouwerGP = 2, MeanBrouwerXP = 4, Osculating = 6 };

// The variant's name, as used in texts.
const char* name_of(KeplerianType v);

}  // namespace orv
