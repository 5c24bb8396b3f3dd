// Frame of a covariance matrix.
#pragma once

#include <cstdint>

namespace orv {

enum class CovarianceType : std::uint8_t { Inertial = 0, Relative = 1, Equinoctial = 2 };

// The variant's name, as used in texts.
const char* name_of(CovarianceType v);

}  // namespace orv
