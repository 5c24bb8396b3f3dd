// The Python class TLECatalog: element sets keyed by satellite id. Returned TLEs are new
// Python objects holding copies that share the entry's library key.
#include "src/bindings/catalogs/catalog_types.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/elements/topo_types.h"

namespace orv {

namespace py = pybind11;

void bind_tle_catalog(pybind11::module_& m) {
  using W = PyTLECatalog;
  kit::Class<W> c(m, "TLECatalog", "TLECatalog()");
  // W{} makes an empty catalog with a default-constructed borrow flag.
  c.constructor({}, 0, [](kit::Args&) { return W{}; });
  c.static_method("from_tle_file", "from_tle_file(file_path)", {"file_path"}, 1, [](kit::Args& a) {
    // Any failure to read or parse the file raises ValueError with the returned text.
    auto catalog = TLECatalog::from_tle_file(a.get<std::string>(0));
    if (!catalog) throw kit::value_error(catalog.error());
    return wrap(std::move(*catalog));
  });
  c.method_mut("add", "add($self, tle)", {"tle"}, 1, [](W& w, kit::Args& a) {
    // The TLE is read under a shared borrow while add stores its inner value.
    kit::Ref<PyTLE> t(a.obj<PyTLE>(0));
    w.inner.add(t->inner);
  });
  c.method("get", "get($self, satellite_id)", {"satellite_id"}, 1, [](const W& w, kit::Args& a) -> py::object {
    // An unknown id gives None here, whereas indexing with [] raises KeyError.
    auto tle = w.inner.get(a.get<std::string>(0));
    if (!tle) return py::none();
    return kit::to_py(wrap(*tle));
  });
  c.method("get_by_norad_id", "get_by_norad_id($self, norad_id)", {"norad_id"}, 1,
           [](const W& w, kit::Args& a) -> py::object {
             auto tle = w.inner.get_by_norad_id(a.get<int>(0));
             if (!tle) return py::none();
             return kit::to_py(wrap(*tle));
           });
  c.method_mut("remove", "remove($self, satellite_id)", {"satellite_id"}, 1,
               [](W& w, kit::Args& a) { w.inner.remove(a.get<std::string>(0)); });
  c.method_mut("clear", "clear($self)", {}, 0, [](W& w, kit::Args&) { w.inner.clear(); });
  c.method("keys", "keys($self)", {}, 0, [](const W& w, kit::Args&) {
    py::list out;
    // Keys are returned as a new list of Python strings, in the order keys() gives them.
    for (const auto& key : w.inner.keys()) out.append(py::str(key));
    return out;
  });
  c.getter("count", [](const W& w) { return w.inner.count(); });
  // The getter returns None while no name is set, but the setter takes only a string.
  c.property<std::string>(
      "name",
      [](const W& w) -> py::object {
        if (!w.inner.name()) return py::none();
        return py::str(*w.inner.name());
      },
      [](W& w, std::string name) { w.inner.set_name(std::move(name)); });
  c.method("get_plot_data", "get_plot_data($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.get_plot_data()); });
  // The 0 means both arguments may be left out; each is read as an optional number and passed on
  // unchanged when absent.
  c.method("fit_best_tle", "fit_best_tle($self, srp_coefficient=None, drag_coefficient=None)",
           {"srp_coefficient", "drag_coefficient"}, 0, [](const W& w, kit::Args& a) {
             auto srp = a.opt<double>(0);
             auto drag = a.opt<double>(1);
             // The fit runs without the interpreter lock; a failed fit raises RuntimeError.
             auto tle = kit::without_gil([&] { return w.inner.fit_best_tle(srp, drag); });
             if (!tle) throw kit::runtime_error(tle.error());
             return wrap(*tle);
           });
  c.slot("__getitem__", [](py::handle self, py::handle key) -> py::object {
    // The key is converted before self is borrowed, so a key that is not a string fails with the
    // satellite_id name.
    std::string id = kit::From<std::string>::convert(key, "satellite_id");
    W& w = self.cast<W&>();
    kit::Ref<W> r(w);
    auto tle = r->inner.get(id);
    // A missing id raises KeyError with the key in the message, matching Python mapping behaviour.
    if (!tle) throw kit::key_error("Invalid key: " + id);
    return kit::to_py(wrap(*tle));
  });
}

}  // namespace orv
