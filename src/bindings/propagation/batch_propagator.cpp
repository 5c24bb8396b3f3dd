// The Python class BatchPropagator. propagate_batch releases the interpreter lock and
// keeps the propagator borrowed meanwhile.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/propagation/propagation_types.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

void bind_batch_propagator(pybind11::module_& m) {
  using W = PyBatchPropagator;
  // The constructor signature also supplies the class docstring and the __init__ text signature.
  kit::Class<W> c(m, "BatchPropagator", "BatchPropagator()");
  c.constructor({}, 0, [](kit::Args&) { return W{}; });
  c.method_mut("set_backend", "set_backend($self, backend)", {"backend"}, 1,
               [](W& w, kit::Args& a) { w.inner.backend = a.obj<PyPropagationBackend>(0).value; });
  c.method_mut("set_gpu_threshold", "set_gpu_threshold($self, threshold)", {"threshold"}, 1,
               [](W& w, kit::Args& a) { w.inner.gpu_threshold = a.get<unsigned long long>(0); });
  c.method("is_gpu_available", "is_gpu_available($self)", {}, 0,
           [](const W& w, kit::Args&) { return w.inner.is_gpu_available(); });
  c.method("propagate_batch", "propagate_batch($self, tles, epochs)", {"tles", "epochs"}, 2,
           [](const W&, kit::Args& a) -> py::object {
             // Both lists are converted while the lock is held, because the unlocked work must not
             // touch Python objects.
             std::vector<TLE> tles = tle_list_arg(a, 0);
             std::vector<Epoch> epochs = epoch_list_arg(a, 1);
             auto rows = kit::without_gil([&] { return propagate_batch(tles, epochs); });
             // A core failure text is raised as ValueError.
             if (!rows) throw kit::value_error(rows.error());
             // Converting the rows creates Python objects, so it runs only after the lock is taken
             // back.
             auto out = state_rows_to_py(std::move(*rows));
             kit::without_gil([&] { tles.clear(); });
             return out;
           });
}

}  // namespace orv
