// Confidence grading of an observation's residual range. Each operation that associates
// observations with satellites uses one table of three strict upper bounds (km): a range
// below the first is High, below the second Medium, below the third Low; anything else
// (including a range that is not a number) is no association.
#pragma once

#include <optional>

#include "src/enums/association_confidence.h"

namespace orv {

struct ConfidenceThresholds {
  double high;    // km
  double medium;  // km
  double low;     // km
};

// One observation against one satellite, a collection's best association and the
// collection association report.
inline constexpr ConfidenceThresholds kSingleSatelliteThresholds{5.0, 50.0, 500.0};
// One observation against every member of a constellation.
inline constexpr ConfidenceThresholds kConstellationThresholds{1.0, 10.0, 100.0};

// The confidence of a residual range (km) under `thresholds`, or none.
std::optional<AssociationConfidence> grade_confidence(double range_km, const ConfidenceThresholds& thresholds);

}  // namespace orv
