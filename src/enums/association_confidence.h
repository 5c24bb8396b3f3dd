// Confidence of an observation's association with a satellite.
#pragma once

#include <cstdint>

namespace orv {

enum class AssociationConfidence : std::uint8_t { High = 0, Medium = 1, Low = 2 };

// The variant's name, as used in texts.
const char* name_of(AssociationConfidence v);

}  // namespace orv
