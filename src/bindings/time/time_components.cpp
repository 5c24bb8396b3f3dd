// The Python class TimeComponents: calendar components held as given, with ISO text.
#include <fmt/format.h>

#include "src/bindings/time/time_types.h"
#include "src/lib/float_text.h"

namespace orv {

namespace py = pybind11;

void bind_time_components(pybind11::module_& m) {
  using W = PyTimeComponents;
  kit::Class<W> c(m, "TimeComponents", "TimeComponents(year, month, day, hour, minute, second)");
  // All six arguments are required: the first five convert as int and second as float, and no
  // calendar range is checked here.
  c.constructor({"year", "month", "day", "hour", "minute", "second"}, 6, [](kit::Args& a) {
    return wrap(TimeComponents{a.get<int>(0), a.get<int>(1), a.get<int>(2), a.get<int>(3),
                               a.get<int>(4), a.get<double>(5)});
  });
  // Each setter stores the new value as it is, so a month of 13 is kept.
  c.property<int>("year", [](const W& w) { return w.inner.year; }, [](W& w, int v) { w.inner.year = v; });
  c.property<int>("month", [](const W& w) { return w.inner.month; }, [](W& w, int v) { w.inner.month = v; });
  c.property<int>("day", [](const W& w) { return w.inner.day; }, [](W& w, int v) { w.inner.day = v; });
  c.property<int>("hour", [](const W& w) { return w.inner.hour; }, [](W& w, int v) { w.inner.hour = v; });
  c.property<int>("minute", [](const W& w) { return w.inner.minute; },
                  [](W& w, int v) { w.inner.minute = v; });
  c.property<double>("second", [](const W& w) { return w.inner.second; },
                     [](W& w, double v) { w.inner.second = v; });
  // Returns the text of TimeComponents::to_iso, the same text that __str__ gives.
  c.method("to_iso", "to_iso($self)", {}, 0, [](const W& w, kit::Args&) { return w.inner.to_iso(); });
  c.static_method("from_iso", "from_iso(iso)", {"iso"}, 1, [](kit::Args& a) {
    return wrap(TimeComponents::from_iso(a.get<std::string>(0)));
  });
  c.slot("__str__", [](py::handle self) {
    // The Ref keeps the wrapper borrowed while the text is built.
    kit::Ref<W> r(self.cast<W&>());
    return r->inner.to_iso();
  });
  c.slot("__repr__", [](py::handle self) {
    kit::Ref<W> r(self.cast<W&>());
    const auto& t = r->inner;
    // second is written through display_f64, while the integer fields are formatted directly.
    return fmt::format("TimeComponents(year={}, month={}, day={}, hour={}, minute={}, second={})", t.year,
                       t.month, t.day, t.hour, t.minute, display_f64(t.second));
  });
  // cmp builds both the == and != slots from one body. The result is the components' equality
  // compared with want_equal, so equal values give True for __eq__ and False for __ne__. A
  // non-TimeComponents operand gets NotImplemented.
  auto cmp = [](bool want_equal) {
    return [want_equal](py::handle self, py::handle other) -> py::object {
      if (!py::isinstance<W>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
      kit::Ref<W> a(self.cast<W&>());
      kit::Ref<W> b(other.cast<W&>());
      return py::bool_((a->inner == b->inner) == want_equal);
    };
  };
  c.slot("__eq__", cmp(true));
  c.slot("__ne__", cmp(false));
  // Equality is defined without a hash, so instances are unhashable.
  c.unhashable();
}

}  // namespace orv
