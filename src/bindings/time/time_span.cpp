// The Python class TimeSpan: a duration in days, built from and read in days, hours,
// minutes or seconds. No constructor, arithmetic or comparison of its own.
#include "src/bindings/time/time_types.h"

namespace orv {

void bind_time_span(pybind11::module_& m) {
  using W = PyTimeSpan;
  kit::Class<W> c(m, "TimeSpan");
  c.no_constructor();
  c.static_method("from_days", "from_days(days)", {"days"}, 1,
                  [](kit::Args& a) { return wrap(TimeSpan::from_days(a.get<double>(0))); });
  c.static_method("from_hours", "from_hours(hours)", {"hours"}, 1,
                  [](kit::Args& a) { return wrap(TimeSpan::from_hours(a.get<double>(0))); });
  c.static_method("from_minutes", "from_minutes(minutes)", {"minutes"}, 1,
                  [](kit::Args& a) { return wrap(TimeSpan::from_minutes(a.get<double>(0))); });
  c.static_method("from_seconds", "from_seconds(seconds)", {"seconds"}, 1,
                  [](kit::Args& a) { return wrap(TimeSpan::from_seconds(a.get<double>(0))); });
  c.method("in_days", "in_days($self)", {}, 0, [](const W& w, kit::Args&) { return w.inner.in_days(); });
  c.method("in_hours", "in_hours($self)", {}, 0, [](const W& w, kit::Args&) { return w.inner.in_hours(); });
  c.method("in_minutes", "in_minutes($self)", {}, 0,
           [](const W& w, kit::Args&) { return w.inner.in_minutes(); });
  c.method("in_seconds", "in_seconds($self)", {}, 0,
           [](const W& w, kit::Args&) { return w.inner.in_seconds(); });
}

}  // namespace orv
