// Registration of the `events` submodule. The classes are added in this fixed order:
//   CandidateAnalysis, CloseApproach, CloseApproachReport, CrossTagEvidence, CrossTagReport,
//   CrossTagResult, HorizonAccess, HorizonAccessReport, FieldOfViewCandidate,
//   FieldOfViewReport, ManeuverEvent, ManeuverReport, ProximityEvent, ProximityReport.
// The cross-tag classes do not exist yet; each slots in at its place in this list.
#include "src/bindings/events/event_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_events(pybind11::module_& parent) {
  kit::register_submodule(parent, "events", [](pybind11::module_& m) {
    // CandidateAnalysis
    bind_close_approach(m);
    bind_close_approach_report(m);
    // CrossTagEvidence, CrossTagReport, CrossTagResult
    bind_horizon_access(m);
    bind_horizon_access_report(m);
    bind_field_of_view_candidate(m);
    bind_field_of_view_report(m);
    bind_maneuver_event(m);
    bind_maneuver_report(m);
    bind_proximity_event(m);
    bind_proximity_report(m);
  });
}

}  // namespace orv
