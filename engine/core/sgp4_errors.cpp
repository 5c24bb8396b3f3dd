// Texts of the SGP4 error codes.
#include "core/sgp4_model.h"

namespace saalengine::sgp4 {

// Maps an Error code to a message. Each result is a string literal, so the pointer stays valid for
// the whole run and must not be freed.
const char* error_text(int code) {
  switch (code) {
    case kOk:
      return "no error";
    // This single code covers both init's check on the element eccentricity and the mean
    // eccentricity after drag, so the text names both ranges.
    case kMeanEccentricity:
      return "SGP4: mean eccentricity is out of range (the element eccentricity must lie in "
             "[0, 1); after drag the mean eccentricity must stay within [-0.001, 1))";
    case kMeanMotion:
      return "SGP4: mean motion is not positive (the element mean motion must be > 0 rev/day, "
             "and the propagated mean motion must stay above zero)";
    case kPerturbedEccentricity:
      return "SGP4: perturbed eccentricity is out of range: after the lunar-solar periodics "
             "it left [0, 1]";
    case kSemiLatusRectum:
      return "SGP4: semi-latus rectum is below zero: the long-period eccentricity reached 1";
    case kSubOrbitalEpoch:
      return "SGP4: epoch elements are sub-orbital (perigee below the Earth's surface)";
    case kDecayed:
      return "SGP4: satellite has decayed: the radius is below one Earth radius";
    case kNonFinite:
      return "SGP4: an element or the time is not a finite number (NaN or infinity)";
    case kNumericalBreakdown:
      return "SGP4: the propagated state is not finite (the drag model broke down, far past "
             "decay)";
    // Any other value, negative ones included, gets this generic text.
    default:
      return "SGP4: unknown error code";
  }
}

}  // namespace saalengine::sgp4
