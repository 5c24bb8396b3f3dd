/*
 * Grades a residual range by three strict bounds, tested in ascending order.
 */
#include "src/estimation/association/confidence.h"

namespace orv {

std::optional<AssociationConfidence> grade_confidence(double range_km, const ConfidenceThresholds& thresholds) {
  // Exactly 5.0 under 5/50/500 grades Medium; NaN fails every test and gets none.
  if (range_km < thresholds.high) return AssociationConfidence::High;
  if (range_km < thresholds.medium) return AssociationConfidence::Medium;
  if (range_km < thresholds.low) return AssociationConfidence::Low;
  return std::nullopt;
}

}  // namespace orv
