// The Python class HorizonElements: azimuth and elevation (read-write), optional range and
// rates (read-write, None when absent) and the library's horizon array xa_rae.
#include "src/bindings/elements/topo_types.h"

namespace orv {

namespace py = pybind11;

void bind_horizon_elements(pybind11::module_& m) {
  using W = PyHorizonElements;
  kit::Class<W> c(m, "HorizonElements", "HorizonElements(azimuth, elevation)");
  c.constructor({"azimuth", "elevation"}, 2,
                [](kit::Args& a) { return wrap(HorizonElements(a.get<double>(0), a.get<double>(1))); });
#define ORV_FIELD(T, field) \
  c.property<T>(#field, [](const W& w) { return w.inner.field; }, [](W& w, T v) { w.inner.field = v; })
  ORV_FIELD(double, azimuth);
  ORV_FIELD(double, elevation);
  ORV_FIELD(std::optional<double>, range);
  ORV_FIELD(std::optional<double>, range_rate);
  ORV_FIELD(std::optional<double>, azimuth_rate);
  ORV_FIELD(std::optional<double>, elevation_rate);
#undef ORV_FIELD
  c.getter("xa_rae", [](const W& w) {
    py::list out;
    for (double v : w.inner.xa_rae()) out.append(v);
    return out;
  });
}

}  // namespace orv
