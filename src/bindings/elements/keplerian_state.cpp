// The Python class KeplerianState: Keplerian elements with epoch, frame and element type.
// The six elements are readable one by one (the held elements cannot be replaced as a
// whole); the epoch and the type are settable.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/time/time_types.h"

namespace orv {

// Apart from epoch and type, the state is fixed once built: frame and elements have no setters,
// and a new frame comes only as a new object from to_frame.
void bind_keplerian_state(pybind11::module_& m) {
  using W = PyKeplerianState;
  kit::Class<W> c(m, "KeplerianState", "KeplerianState(epoch, elements, frame, keplerian_type)");
  c.constructor({"epoch", "elements", "frame", "keplerian_type"}, 4, [](kit::Args& a) {
    Epoch epoch = copy_arg<PyEpoch>(a, 0);
    KeplerianElements elements = copy_arg<PyKeplerianElements>(a, 1);
    // Frame and type are read from the value field of their enum wrappers.
    ReferenceFrame frame = a.obj<PyReferenceFrame>(2).value;
    KeplerianType type = a.obj<PyKeplerianType>(3).value;
    return wrap(KeplerianState(epoch, elements, frame, type));
  });
  c.getter("semi_major_axis", [](const W& w) { return w.inner.elements.semi_major_axis; });
  c.getter("eccentricity", [](const W& w) { return w.inner.elements.eccentricity; });
  c.getter("inclination", [](const W& w) { return w.inner.elements.inclination; });
  c.getter("raan", [](const W& w) { return w.inner.elements.raan; });
  c.getter("argument_of_perigee", [](const W& w) { return w.inner.elements.argument_of_perigee; });
  c.getter("mean_anomaly", [](const W& w) { return w.inner.elements.mean_anomaly; });
  // Unlike the six element getters, which read stored fields, these three call KeplerianState
  // methods on every read, so they reflect the current keplerian_type.
  c.getter("apoapsis", [](const W& w) { return w.inner.apoapsis(); });
  c.getter("periapsis", [](const W& w) { return w.inner.periapsis(); });
  c.getter("mean_motion", [](const W& w) { return w.inner.mean_motion(); });
  c.property<PyEpoch*>(
      "epoch", [](const W& w) { return wrap(w.inner.epoch); },
      [](W& w, PyEpoch* e) {
        kit::Ref<PyEpoch> r(*e);
        w.inner.epoch = r->inner;
      });
  // The setter only stores the new enum value; the elements are not converted, so changing the
  // type relabels the same numbers.
  c.property<PyKeplerianType*>(
      "type", "keplerian_type", [](const W& w) { return PyKeplerianType{{}, w.inner.keplerian_type}; },
      [](W& w, PyKeplerianType* t) { w.inner.keplerian_type = t->value; });
  c.getter("frame", [](const W& w) { return PyReferenceFrame{{}, w.inner.frame}; });
  c.method("to_cartesian", "to_cartesian($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_cartesian()); });
  // to_frame returns a new state in the requested frame; this object keeps its own frame.
  c.method("to_frame", "to_frame($self, frame)", {"frame"}, 1, [](const W& w, kit::Args& a) {
    return wrap(w.inner.to_frame(a.obj<PyReferenceFrame>(0).value));
  });
}

}  // namespace orv
