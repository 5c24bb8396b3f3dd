// ForceProperties: the non-gravitational forces of a satellite as physical quantities, and
// the ballistic terms of the element-set array derived from them (B* scale 12.741621).
#pragma once

#include "src/lib/result.h"

namespace orv {

inline constexpr double kBStarScale = 12.741621;

struct ForceProperties {
  double srp_coefficient = 0.03;
  double srp_area = 1.0;
  double drag_coefficient = 0.01;
  double drag_area = 1.0;
  double mass = 1.0;
  double mean_motion_dot = 0.0;
  double mean_motion_dot_dot = 0.0;

  // Each in exactly this order of operations.
  double drag_term() const { return drag_area / mass * drag_coefficient; }
  double srp_term() const { return srp_area / mass * srp_coefficient; }
  double b_star() const { return drag_area / mass * drag_coefficient / kBStarScale; }
};

// What every element set needs of force properties before it can be loaded: each of the
// seven fields a finite number, and the drag and SRP terms (hence B*) finite, whatever the
// element type (a set of one type still reports the terms of the others). The error text
// names the field ("force properties: mass is 0 ..."). Whether an element set loads with
// finite terms depends on its orbit as well: TLE::create decides that.
Status check_force_properties(const ForceProperties& f);

inline double b_star_to_drag_coefficient(double b_star) { return b_star * kBStarScale; }
inline double drag_coefficient_to_b_star(double drag_coefficient) { return drag_coefficient / kBStarScale; }

}  // namespace orv
