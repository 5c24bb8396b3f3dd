/*
 * Builds the field-of-view report from the run's epoch, sensor position and direction,
 * field-of-view angle and frame, throwing Panic for any frame other than TEME or J2000.
 */
#include "src/events/reports.h"

#include "src/lib/panic.h"

namespace orv {

FieldOfViewReport::FieldOfViewReport(const Epoch& epoch, const CartesianVector& sensor_position,
                                     const TopocentricElements& sensor_direction, double fov_angle,
                                     ReferenceFrame reference_frame)
    : epoch_(epoch),
      sensor_position_(sensor_position),
      sensor_direction_(sensor_direction),
      fov_angle_(fov_angle),
      reference_frame_(reference_frame) {
  // The check runs after the members are set, but the throw leaves no report behind for the
  // caller.
  if (reference_frame != ReferenceFrame::TEME && reference_frame != ReferenceFrame::J2000)
    throw Panic("FieldOfViewReport only supports J2000 and TEME reference frames.");
}

}  // namespace orv
