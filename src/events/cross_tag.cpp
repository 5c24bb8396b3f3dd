// Names of the cross-tag verdicts.
#include "src/events/cross_tag.h"

namespace orv {

const char* name_of(CrossTagResult result) {
  // Each case returns the enumerator's own spelling.
  switch (result) {
    case CrossTagResult::NoProximityFound: return "NoProximityFound";
    case CrossTagResult::NoObservationsDuringProximity: return "NoObservationsDuringProximity";
    case CrossTagResult::InsufficientEvidence: return "InsufficientEvidence";
    case CrossTagResult::RealUCT: return "RealUCT";
    case CrossTagResult::CrossTag: return "CrossTag";
  }
  // Reached only for a value outside the five named enumerators, such as one cast from a stray
  // integer.
  return "?";
}

}  // namespace orv
