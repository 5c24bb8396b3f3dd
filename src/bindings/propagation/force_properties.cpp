// The Python class ForceProperties.
#include "src/bindings/propagation/propagation_types.h"

namespace orv {

void bind_force_properties(pybind11::module_& m) {
  using W = PyForceProperties;
  kit::Class<W> c(m, "ForceProperties",
                  "ForceProperties(srp_coefficient, srp_area, drag_coefficient, drag_area, mass, "
                  "mean_motion_dot, mean_motion_dot_dot)");
  // All seven names are required (the count is 7), and index i of a.get below is the i-th name in
  // this list, so the two lists must change together.
  c.constructor({"srp_coefficient", "srp_area", "drag_coefficient", "drag_area", "mass", "mean_motion_dot",
                 "mean_motion_dot_dot"},
                7, [](kit::Args& a) {
                  // A default ForceProperties is filled field by field, so any field not set here
                  // keeps its default value.
                  ForceProperties f;
                  f.srp_coefficient = a.get<double>(0);
                  f.srp_area = a.get<double>(1);
                  f.drag_coefficient = a.get<double>(2);
                  f.drag_area = a.get<double>(3);
                  f.mass = a.get<double>(4);
                  f.mean_motion_dot = a.get<double>(5);
                  f.mean_motion_dot_dot = a.get<double>(6);
                  return wrap(f);
                });
// Each use expands to a float property named by the field itself (#field), whose getter and setter
// read and write inner directly, with no checks.
#define ORV_FP_FIELD(field)                                                          \
  c.property<double>(                                                                \
      #field, [](const W& w) { return w.inner.field; }, [](W& w, double v) { w.inner.field = v; })
  ORV_FP_FIELD(srp_coefficient);
  ORV_FP_FIELD(drag_coefficient);
  ORV_FP_FIELD(drag_area);
  ORV_FP_FIELD(mass);
  ORV_FP_FIELD(mean_motion_dot);
  ORV_FP_FIELD(mean_motion_dot_dot);
#undef ORV_FP_FIELD
  c.setter_only<double>("srp_area", [](W& w, double v) { w.inner.srp_area = v; });
  // These three are read-only and call the ForceProperties methods on every access, so they follow
  // any value just set through the properties above.
  c.getter("drag_term", [](const W& w) { return w.inner.drag_term(); });
  c.getter("srp_term", [](const W& w) { return w.inner.srp_term(); });
  c.getter("b_star", [](const W& w) { return w.inner.b_star(); });
}

}  // namespace orv
