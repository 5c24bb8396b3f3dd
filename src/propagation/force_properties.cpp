/*
 * Validates force properties before an element set is loaded and returns the first failing check
 * as an error text. The checks run in a fixed order: non-finite fields first, then zero mass, then
 * the drag and SRP terms.
 */
#include "src/propagation/force_properties.h"

#include <fmt/format.h>

#include <cmath>

namespace orv {

Status check_force_properties(const ForceProperties& f) {
  const struct {
    const char* name;
    double value;
  } fields[] = {{"srp_coefficient", f.srp_coefficient}, {"srp_area", f.srp_area},
                {"drag_coefficient", f.drag_coefficient}, {"drag_area", f.drag_area},
                {"mass", f.mass}, {"mean_motion_dot", f.mean_motion_dot},
                {"mean_motion_dot_dot", f.mean_motion_dot_dot}};
  // Fields are checked in table order, so the first non-finite one in that order is the one
  // reported.
  for (const auto& field : fields)
    if (!std::isfinite(field.value))
      return err(fmt::format("force properties: {} is not a finite number ({})", field.name, field.value));
  // This comes before the term checks so that a zero mass gets its own message rather than the
  // non-finite-term one.
  if (f.mass == 0.0) return err("force properties: mass is 0, and the drag and SRP terms divide by it");
  // Finite fields whose quotient or product overflows (or is an overflow times 0).
  if (!std::isfinite(f.drag_term()))
    return err(fmt::format(
        "force properties: the drag term (drag_area {} / mass {} * drag_coefficient {}) is not a finite number",
        f.drag_area, f.mass, f.drag_coefficient));
  // For example, srp_area 1e300 over mass 1e-10 overflows to infinity even though both fields are
  // finite.
  if (!std::isfinite(f.srp_term()))
    return err(fmt::format(
        "force properties: the SRP term (srp_area {} / mass {} * srp_coefficient {}) is not a finite number",
        f.srp_area, f.mass, f.srp_coefficient));
  return {};
}

}  // namespace orv
