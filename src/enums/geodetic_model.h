// Geodetic model of an observer.
#pragma once

#include <cstdint>

namespace orv {

enum class GeodeticModel : std::uint8_t { WGS72 = 72, WGS84 = 84, EGM96 = 96 };

// The variant's name, as used in texts.
const char* name_of(GeodeticModel v);

}  // namespace orv
