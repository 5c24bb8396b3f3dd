// The Python class Observatory: a ground site with its sensors, its TEME state and local
// sidereal angle, and the topocentric direction to a satellite.
#include "src/bindings/bodies/body_types.h"
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/events/event_types.h"
#include "src/bindings/time/report_args.h"
#include "src/bindings/time/time_types.h"
#include "src/bodies/field_of_view.h"

namespace orv {

namespace py = pybind11;

// Converts argument i, a Python list of Observatory objects, into a vector of their inner sites;
// satellite_reports.cpp uses it for the access report's observatories.
std::vector<Observatory> observatory_list_arg(kit::Args& a, std::size_t i) { return kit::inner_list<PyObservatory>(a, i); }

void bind_observatory(pybind11::module_& m) {
  using W = PyObservatory;
  kit::Class<W> c(m, "Observatory", "Observatory(latitude, longitude, altitude)");
  // The 3 is the count of required arguments, taken in the listed order: latitude, longitude,
  // altitude.
  c.constructor({"latitude", "longitude", "altitude"}, 3, [](kit::Args& a) {
    return wrap(Observatory(a.get<double>(0), a.get<double>(1), a.get<double>(2)));
  });
  // Only the state argument's inner value is read, as a copy made under a shared borrow, so the
  // new observatory keeps no link to the Python CartesianState.
  c.static_method("from_cartesian_state", "from_cartesian_state(state)", {"state"}, 1, [](kit::Args& a) {
    return wrap(Observatory::from_cartesian_state(copy_arg<PyCartesianState>(a, 0)));
  });
  c.property<std::string>(
      "id", "site_id", [](const W& w) { return w.inner.id; }, [](W& w, std::string v) { w.inner.id = std::move(v); });
  c.property<std::optional<std::string>>(
      "name", [](const W& w) { return w.inner.name; },
      [](W& w, std::optional<std::string> v) { w.inner.name = std::move(v); });
  c.property<double>(
      "latitude", [](const W& w) { return w.inner.latitude; }, [](W& w, double v) { w.inner.latitude = v; });
  c.property<double>(
      "longitude", [](const W& w) { return w.inner.longitude; }, [](W& w, double v) { w.inner.longitude = v; });
  c.property<double>(
      "altitude", [](const W& w) { return w.inner.altitude; }, [](W& w, double v) { w.inner.altitude = v; });
  c.getter("sensors", [](const W& w) {
    // The list is built at its final length and each slot is then filled with PyList_SET_ITEM,
    // which takes over the reference released from to_py; every slot must be filled before the
    // list is returned.
    py::list out(w.inner.sensors.size());
    for (std::size_t i = 0; i < w.inner.sensors.size(); ++i)
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), kit::to_py(wrap(w.inner.sensors[i])).release().ptr());
    return out;
  });
  // copy_arg returns the sensor's value, so later changes to the Python Sensor do not reach the
  // observatory's list.
  c.method_mut("add_sensor", "add_sensor($self, sensor)", {"sensor"}, 1,
               [](W& w, kit::Args& a) { w.inner.add_sensor(copy_arg<PySensor>(a, 0)); });
  c.method("get_state_at_epoch", "get_state_at_epoch($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) { return wrap(w.inner.get_state_at_epoch(copy_arg<PyEpoch>(a, 0))); });
  c.method("get_theta", "get_theta($self, epoch)", {"epoch"}, 1,
           [](const W& w, kit::Args& a) { return w.inner.get_theta(copy_arg<PyEpoch>(a, 0)); });
  c.method("get_topocentric_to_satellite", "get_topocentric_to_satellite($self, epoch, sat, reference_frame)",
           {"epoch", "sat", "reference_frame"}, 3, [](const W& w, kit::Args& a) {
             const Epoch epoch = copy_arg<PyEpoch>(a, 0);
             // The satellite stays under a shared borrow for the rest of the call, and its inner
             // value is passed without a copy.
             kit::Ref<PySatellite> sat(a.obj<PySatellite>(1));
             const ReferenceFrame frame = a.obj<PyReferenceFrame>(2).value;
             auto topo = w.inner.get_topocentric_to_satellite(epoch, sat->inner, frame);
             // A failed topocentric result raises RuntimeError carrying the error text, not the
             // ValueError used by most other methods.
             if (!topo) throw kit::runtime_error(topo.error());
             return wrap(*topo);
           });
  c.method("get_field_of_view_report",
           "get_field_of_view_report($self, epoch, sensor_direction, angular_threshold, sats, reference_frame)",
           {"epoch", "sensor_direction", "angular_threshold", "sats", "reference_frame"}, 5,
           [](const W& w, kit::Args& a) {
             // Arguments are read by index: 1 is the direction, 3 the constellation and 4 the
             // frame; ReportArgs takes the epoch from 0 and the angular threshold from 2.
             const TopocentricElements direction = copy_arg<PyTopocentricElements>(a, 1);
             const Constellation sats = copy_arg<PyConstellation>(a, 3);
             const ReferenceFrame frame = a.obj<PyReferenceFrame>(4).value;
             const ReportArgs r(a, {.start = 0, .angle_threshold = 2});
             // The constellation's members are taken out before the lock is released, so the
             // unlocked computation uses no Python object.
             const auto members = sats.members();
             // Only the search runs without the interpreter lock; the report is wrapped into a
             // Python object after the lock is held again.
             auto report = kit::without_gil([&] {
               return get_field_of_view_report(w.inner, r.start, direction, r.angle_threshold, members, frame);
             });
             return wrap(std::move(report));
           });
}

}  // namespace orv
