// The time system in which an epoch's day count is read.
#pragma once

#include <cstdint>

namespace orv {

enum class TimeSystem : std::uint8_t { UTC = 0, TAI = 1, UT1 = 2, TT = 3 };

// The variant's name, as used in texts.
const char* name_of(TimeSystem v);

}  // namespace orv
