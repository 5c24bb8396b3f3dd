// The reference frame of a state.
#pragma once

#include <cstdint>

namespace orv {

enum class ReferenceFrame : std::uint8_t { TEME = 0, EFG = 1, ECR = 2, J2000 = 3 };

// The variant's name, as used in texts.
const char* name_of(ReferenceFrame v);

}  // namespace orv
