// The Python class OrbitPlotData: a satellite's plot columns, read-only, with no
// constructor. Every read returns a new list copied from the stored column.
#include "src/bindings/elements/topo_types.h"

namespace orv {

namespace py = pybind11;

namespace {

template <class T>
py::list to_list(const std::vector<T>& column) {
  py::list out(column.size());
  for (std::size_t i = 0; i < column.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), py::cast(column[i]).release().ptr());
  return out;
}

}  // namespace

void bind_orbit_plot_data(pybind11::module_& m) {
  using W = PyOrbitPlotData;
  kit::Class<W> c(m, "OrbitPlotData");
  c.no_constructor();
  c.getter("satellite_id", [](const W& w) { return w.inner.satellite_id(); });
#define ORV_COLUMN(column) c.getter(#column, [](const W& w) { return to_list(w.inner.column()); })
  ORV_COLUMN(epochs);
  ORV_COLUMN(latitudes);
  ORV_COLUMN(longitudes);
  ORV_COLUMN(altitudes);
  ORV_COLUMN(semi_major_axes);
  ORV_COLUMN(eccentricities);
  ORV_COLUMN(inclinations);
  ORV_COLUMN(raans);
  ORV_COLUMN(radii);
  ORV_COLUMN(apogee_radii);
  ORV_COLUMN(perigee_radii);
#undef ORV_COLUMN
}

}  // namespace orv
