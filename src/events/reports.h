// Reports of one screening, access or field-of-view run: the run's parameters and the
// events found, in the order their producers append them (empty when created).
#pragma once

#include <vector>

#include "src/elements/cartesian_vector.h"
#include "src/elements/topocentric_elements.h"
#include "src/enums/reference_frame.h"
#include "src/events/event_records.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

struct CloseApproachReport {
  Epoch start;
  Epoch end;
  double distance_threshold = 0.0;  // km
  std::vector<CloseApproach> close_approaches;

  CloseApproachReport(const Epoch& start_, const Epoch& end_, double distance_threshold_)
      : start(start_), end(end_), distance_threshold(distance_threshold_) {}
};

struct ProximityReport {
  Epoch start;
  Epoch end;
  double distance_threshold = 0.0;  // km
  std::vector<ProximityEvent> events;

  ProximityReport(const Epoch& start_, const Epoch& end_, double distance_threshold_)
      : start(start_), end(end_), distance_threshold(distance_threshold_) {}
};

struct ManeuverReport {
  Epoch start;
  Epoch end;
  double distance_threshold = 0.0;  // km
  double velocity_threshold = 0.0;  // m/s
  std::vector<ManeuverEvent> maneuvers;

  ManeuverReport(const Epoch& start_, const Epoch& end_, double distance_threshold_, double velocity_threshold_)
      : start(start_), end(end_), distance_threshold(distance_threshold_), velocity_threshold(velocity_threshold_) {}
};

struct HorizonAccessReport {
  Epoch start;
  Epoch end;
  double elevation_threshold = 0.0;  // deg
  TimeSpan duration_threshold;       // days
  std::vector<HorizonAccess> accesses;

  HorizonAccessReport(const Epoch& start_, const Epoch& end_, double elevation_threshold_,
                      const TimeSpan& duration_threshold_)
      : start(start_), end(end_), elevation_threshold(elevation_threshold_), duration_threshold(duration_threshold_) {}
};

// Invariant: the frame is TEME or J2000.
class FieldOfViewReport {
 public:
  // Panic "FieldOfViewReport only supports J2000 and TEME reference frames." for EFG or ECR.
  FieldOfViewReport(const Epoch& epoch, const CartesianVector& sensor_position,
                    const TopocentricElements& sensor_direction, double fov_angle, ReferenceFrame reference_frame);

  const Epoch& epoch() const { return epoch_; }
  const CartesianVector& sensor_position() const { return sensor_position_; }  // km
  const TopocentricElements& sensor_direction() const { return sensor_direction_; }
  double fov_angle() const { return fov_angle_; }  // deg
  ReferenceFrame reference_frame() const { return reference_frame_; }

  std::vector<FieldOfViewCandidate> candidates;

 private:
  Epoch epoch_;
  CartesianVector sensor_position_;
  TopocentricElements sensor_direction_;
  double fov_angle_;
  ReferenceFrame reference_frame_;
};

}  // namespace orv
