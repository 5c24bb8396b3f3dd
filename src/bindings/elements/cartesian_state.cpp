// The Python class CartesianState: epoch, position, velocity and frame (read-only copies),
// frame conversion and osculating Keplerian elements.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/time/time_types.h"

namespace orv {

void bind_cartesian_state(pybind11::module_& m) {
  using W = PyCartesianState;
  kit::Class<W> c(m, "CartesianState", "CartesianState(epoch, position, velocity, frame)");
  c.constructor({"epoch", "position", "velocity", "frame"}, 4, [](kit::Args& a) {
    // Each argument is copied under its own shared borrow, so the new state keeps no link to the
    // Python objects passed.
    Epoch epoch = copy_arg<PyEpoch>(a, 0);
    CartesianVector position = copy_arg<PyCartesianVector>(a, 1);
    CartesianVector velocity = copy_arg<PyCartesianVector>(a, 2);
    ReferenceFrame frame = a.obj<PyReferenceFrame>(3).value;
    return wrap(CartesianState(epoch, position, velocity, frame));
  });
  c.getter("epoch", [](const W& w) { return wrap(w.inner.epoch); });
  // Each read builds a new ReferenceFrame wrapper around the stored frame value.
  c.getter("frame", [](const W& w) { return PyReferenceFrame{{}, w.inner.frame}; });
  c.getter("position", [](const W& w) { return wrap(w.inner.position); });
  c.getter("velocity", [](const W& w) { return wrap(w.inner.velocity); });
  // Returns a new state in the requested frame and leaves this one as it is.
  c.method("to_frame", "to_frame($self, frame)", {"frame"}, 1, [](const W& w, kit::Args& a) {
    return wrap(w.inner.to_frame(a.obj<PyReferenceFrame>(0).value));
  });
  // The osculating elements are computed anew on each call.
  c.method("to_keplerian", "to_keplerian($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_keplerian()); });
}

}  // namespace orv
