// The Python class Epoch: an instant with its time system; conversion, texts, datetime,
// arithmetic with TimeSpan and comparison.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "saal/src/time.h"
#include "src/bindings/enums/enums.h"
#include "src/bindings/time/time_types.h"

namespace orv {

namespace py = pybind11;

namespace {

using W = PyEpoch;

// Unwraps a Result and raises RuntimeError with its error text on failure; to_system relies on it.
Epoch unwrap_or_runtime(Result<Epoch> r) {
  if (!r) throw kit::runtime_error(r.error());
  return *r;
}

// Does the same for the angle results of the two to_*_greenwich_angle methods.
double angle_or_runtime(Result<double> r) {
  if (!r) throw kit::runtime_error(r.error());
  return *r;
}

// Both to_iso and to_datetime go through here, so an epoch with no ISO text raises ValueError from
// either one.
std::string iso_or_value_error(const Epoch& e) {
  auto text = e.checked_iso();
  if (!text) throw kit::value_error(text.error());
  return *text;
}

// The engine writes no DTG text (an empty one) for a count that is not finite or whose
// year is outside what the form holds (0000-9999; 1957-2056 for the two-digit year of
// DTG15): refused rather than handed out as a text that reads as NaN or as another instant.
template <std::string (*Write)(double)>
std::string dtg_or_value_error(const Epoch& e, const char* form, const char* years = "0000-9999") {
  // Write is fixed per call site at compile time, while form and years only shape the message; for
  // example, to_dtg_15 reports years 1957-2056.
  std::string text = Write(e.days_since_1950);
  if (text.empty()) {
    throw kit::value_error(fmt::format("{} has no {} text: the count is not finite or outside years {}",
                                       e.debug(), form, years));
  }
  return text;
}

// Reads the TimeSystem wrapper at argument i and returns its enum value.
TimeSystem system_arg(kit::Args& a, std::size_t i) { return a.obj<PyTimeSystem>(i).value; }

// The text with every "+00:00" written as "Z", built anew rather than replaced in place.
std::string utc_as_zulu(const std::string& iso) {
  static constexpr std::string_view kUtc = "+00:00";
  std::string out;
  out.reserve(iso.size());
  // On a match the index moves past all six characters, otherwise by one, so "12:00:00+00:00"
  // becomes "12:00:00Z"; near the end, compare sees fewer than six characters and fails.
  for (std::size_t i = 0; i < iso.size();) {
    if (iso.compare(i, kUtc.size(), kUtc) == 0) {
      out += 'Z';
      i += kUtc.size();
    } else {
      out += iso[i++];
    }
  }
  return out;
}

Epoch from_datetime(py::handle dt) {
  py::module_ datetime = py::module_::import("datetime");
  if (!py::isinstance(dt, datetime.attr("datetime"))) throw kit::type_error("Expected datetime.datetime instance");
  py::object value = py::reinterpret_borrow<py::object>(dt);
  std::string iso = py::str(value.attr("isoformat")());
  // Offset zero is recognised either as a trailing Z or as a final "+00:00", and the size test
  // keeps the six-character compare inside the text.
  bool utc = (!iso.empty() && iso.back() == 'Z') ||
             (iso.size() > 5 && iso.compare(iso.size() - 6, 6, "+00:00") == 0);
  // Any other offset is converted to UTC first, and so is a naive datetime, which Python's
  // astimezone reads as local time; for example, "10:30:00+02:00" becomes "08:30:00+00:00".
  if (!utc) value = value.attr("astimezone")(datetime.attr("timezone").attr("utc"));
  // from_iso receives the Z form, and the result is always in the UTC system.
  return Epoch::from_iso(utc_as_zulu(py::str(value.attr("isoformat")())), TimeSystem::UTC);
}

py::object compare(py::handle self, py::handle other, int op) {
  // A non-Epoch operand returns NotImplemented so Python can try the reflected operation or its
  // default.
  if (!py::isinstance<W>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  kit::Ref<W> a(self.cast<W&>());
  kit::Ref<W> b(other.cast<W&>());
  // Ordering uses the raw day counts; with a NaN count, every ordered comparison is false.
  double x = a->inner.days_since_1950, y = b->inner.days_since_1950;
  bool r = false;
  switch (op) {
    case Py_LT: r = x < y; break;
    case Py_LE: r = x <= y; break;
    case Py_GT: r = x > y; break;
    case Py_GE: r = x >= y; break;
    case Py_EQ: r = a->inner == b->inner; break;
    case Py_NE: r = x != y; break;
  }
  return py::bool_(r);
}

}  // namespace

void bind_epoch(pybind11::module_& m) {
  kit::Class<W> c(m, "Epoch");
  // There is no constructor, so epochs come only from the static factories below.
  c.no_constructor();
  c.static_method("from_days_since_1950", "from_days_since_1950(days_since_1950, time_system)",
                  {"days_since_1950", "time_system"}, 2,
                  [](kit::Args& a) { return wrap(Epoch(a.get<double>(0), system_arg(a, 1))); });
  c.static_method("from_iso", "from_iso(iso, time_system)", {"iso", "time_system"}, 2, [](kit::Args& a) {
    std::string iso = a.get<std::string>(0);
    return wrap(Epoch::from_iso(iso, system_arg(a, 1)));
  });
  c.static_method("from_dtg", "from_dtg(dtg, time_system)", {"dtg", "time_system"}, 2, [](kit::Args& a) {
    std::string dtg = a.get<std::string>(0);
    return wrap(Epoch(saal::time::dtg_to_ds50(dtg), system_arg(a, 1)));
  });
  c.static_method("from_time_components", "from_time_components(components, time_system)",
                  {"components", "time_system"}, 2, [](kit::Args& a) {
                    TimeComponents t;
                    {
                      // The borrow on the TimeComponents ends with this block, once its value is
                      // copied, before the conversion and the time-system read.
                      kit::Ref<PyTimeComponents> r(a.obj<PyTimeComponents>(0));
                      t = r->inner;
                    }
                    // The saal library turns the six components into a day count, which is then
                    // paired with the given system.
                    double d = saal::time::ymd_components_to_ds50(t.year, t.month, t.day, t.hour, t.minute,
                                                                  t.second);
                    return wrap(Epoch(d, system_arg(a, 1)));
                  });
  c.static_method("from_datetime", "from_datetime(dt)", {"dt"}, 1,
                  [](kit::Args& a) { return wrap(from_datetime(a.raw(0))); });
  c.static_method("now", "now()", {}, 0, [](kit::Args&) {
    py::module_ datetime = py::module_::import("datetime");
    // An aware UTC time takes the direct path in from_datetime, with no astimezone call.
    py::object now = datetime.attr("datetime").attr("now")(datetime.attr("timezone").attr("utc"));
    return wrap(from_datetime(now));
  });
  c.method("to_iso", "to_iso($self)", {}, 0,
           [](const W& w, kit::Args&) { return iso_or_value_error(w.inner); });
  c.method("to_dtg_15", "to_dtg_15($self)", {}, 0, [](const W& w, kit::Args&) {
    return dtg_or_value_error<saal::time::ds50_to_dtg15>(w.inner, "DTG15", "1957-2056");
  });
  c.method("to_dtg_17", "to_dtg_17($self)", {}, 0, [](const W& w, kit::Args&) {
    return dtg_or_value_error<saal::time::ds50_to_dtg17>(w.inner, "DTG17");
  });
  c.method("to_dtg_19", "to_dtg_19($self)", {}, 0, [](const W& w, kit::Args&) {
    return dtg_or_value_error<saal::time::ds50_to_dtg19>(w.inner, "DTG19");
  });
  c.method("to_dtg_20", "to_dtg_20($self)", {}, 0, [](const W& w, kit::Args&) {
    return dtg_or_value_error<saal::time::ds50_to_dtg20>(w.inner, "DTG20");
  });
  c.method("to_system", "to_system($self, time_system)", {"time_system"}, 1, [](const W& w, kit::Args& a) {
    return wrap(unwrap_or_runtime(w.inner.to_system(system_arg(a, 0))));
  });
  c.method("to_datetime", "to_datetime($self)", {}, 0, [](const W& w, kit::Args&) -> py::object {
    py::module_ datetime = py::module_::import("datetime");
    // The appended "+00:00" makes fromisoformat return an aware datetime at offset zero.
    return datetime.attr("datetime").attr("fromisoformat")(iso_or_value_error(w.inner) + "+00:00");
  });
  c.method("to_time_components", "to_time_components($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_time_components()); });
  c.method("to_fk4_greenwich_angle", "to_fk4_greenwich_angle($self)", {}, 0,
           [](const W& w, kit::Args&) { return angle_or_runtime(w.inner.to_fk4_greenwich_angle()); });
  c.method("to_fk5_greenwich_angle", "to_fk5_greenwich_angle($self)", {}, 0,
           [](const W& w, kit::Args&) { return angle_or_runtime(w.inner.to_fk5_greenwich_angle()); });
  c.getter("days_since_1950", [](const W& w) { return w.inner.days_since_1950; });
  // Each read builds a new TimeSystem wrapper around the stored value.
  c.getter("time_system", [](const W& w) { return PyTimeSystem{{}, w.inner.time_system}; });
  c.getter("day_of_year", [](const W& w) { return w.inner.day_of_year(); });

  c.slot("__add__", [](py::handle self, py::handle other) -> py::object {
    // Only Epoch + TimeSpan is handled; any other operand gets NotImplemented.
    if (!py::isinstance<PyTimeSpan>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    kit::Ref<W> a(self.cast<W&>());
    kit::Ref<PyTimeSpan> s(other.cast<PyTimeSpan&>());
    return kit::to_py(wrap(a->inner + s->inner));
  });
  c.slot("__sub__", [](py::handle self, py::handle other) -> py::object {
    kit::Ref<W> a(self.cast<W&>());
    // Epoch - TimeSpan gives an Epoch.
    if (py::isinstance<PyTimeSpan>(other)) {
      kit::Ref<PyTimeSpan> s(other.cast<PyTimeSpan&>());
      return kit::to_py(wrap(a->inner - s->inner));
    }
    // Epoch - Epoch gives a TimeSpan through minus, and a failure there raises RuntimeError.
    if (py::isinstance<W>(other)) {
      kit::Ref<W> b(other.cast<W&>());
      auto span = a->inner.minus(b->inner);
      if (!span) throw kit::runtime_error(span.error());
      return kit::to_py(wrap(*span));
    }
    // Any other operand raises TypeError at once instead of returning NotImplemented, so Python
    // tries no reflected subtraction.
    throw kit::type_error("Unsupported operand type for -");
  });
  c.slot("__lt__", [](py::handle s, py::handle o) { return compare(s, o, Py_LT); });
  c.slot("__le__", [](py::handle s, py::handle o) { return compare(s, o, Py_LE); });
  c.slot("__gt__", [](py::handle s, py::handle o) { return compare(s, o, Py_GT); });
  c.slot("__ge__", [](py::handle s, py::handle o) { return compare(s, o, Py_GE); });
  c.slot("__eq__", [](py::handle s, py::handle o) { return compare(s, o, Py_EQ); });
  c.slot("__ne__", [](py::handle s, py::handle o) { return compare(s, o, Py_NE); });
  // Equality is defined without a hash, so epochs cannot be set members or dict keys.
  c.unhashable();
}

}  // namespace orv
