// Security classification of an element set (TLE letters U, C, S).
#pragma once

#include <cstdint>

namespace orv {

enum class Classification : std::uint8_t { Unclassified = 1, Confidential = 2, Secret = 3 };

// The variant's name, as used in texts.
const char* name_of(Classification v);

}  // namespace orv
