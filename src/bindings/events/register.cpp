// Registration of the `events` submodule. The classes are added in this fixed order:
//   CandidateAnalysis, CloseApproach, CloseApproachReport, CrossTagEvidence, CrossTagReport,
//   CrossTagResult, HorizonAccess, HorizonAccessReport, FieldOfViewCandidate,
//   FieldOfViewReport, ManeuverEvent, ManeuverReport, ProximityEvent, ProximityReport.
#include "src/bindings/events/cross_tag_types.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_events(pybind11::module_& parent) {
  kit::register_submodule(parent, "events", [](pybind11::module_& m) {
    bind_candidate_analysis(m);
    bind_close_approach(m);
    bind_close_approach_report(m);
    bind_cross_tag_evidence(m);
    bind_cross_tag_report(m);
    bind_cross_tag_result(m);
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
