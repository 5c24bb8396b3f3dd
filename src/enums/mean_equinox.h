// Mean equinox of right ascension and declination.
#pragma once

#include <cstdint>

namespace orv {

enum class MeanEquinox : std::uint8_t { OfDate = 0, OfYear = 1, J2000 = 2, B1950 = 3 };

// The variant's name, as used in texts.
const char* name_of(MeanEquinox v);

}  // namespace orv
