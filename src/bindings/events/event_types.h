// Wrapper types of the `events` classes (the event records and the reports), shared by the
// submodules that return them.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "src/bindings/kit/kit.h"
#include "src/events/event_records.h"
#include "src/events/reports.h"

namespace orv {

template <class T>
struct PyRecord {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  T inner;
};

using PyCloseApproach = PyRecord<CloseApproach>;
using PyProximityEvent = PyRecord<ProximityEvent>;
using PyManeuverEvent = PyRecord<ManeuverEvent>;
using PyHorizonAccess = PyRecord<HorizonAccess>;
using PyFieldOfViewCandidate = PyRecord<FieldOfViewCandidate>;
using PyCloseApproachReport = PyRecord<CloseApproachReport>;
using PyProximityReport = PyRecord<ProximityReport>;
using PyManeuverReport = PyRecord<ManeuverReport>;
using PyHorizonAccessReport = PyRecord<HorizonAccessReport>;
using PyFieldOfViewReport = PyRecord<FieldOfViewReport>;

inline PyCloseApproach wrap(const CloseApproach& v) { return {{}, v}; }
inline PyProximityEvent wrap(const ProximityEvent& v) { return {{}, v}; }
inline PyManeuverEvent wrap(const ManeuverEvent& v) { return {{}, v}; }
inline PyHorizonAccess wrap(const HorizonAccess& v) { return {{}, v}; }
inline PyFieldOfViewCandidate wrap(const FieldOfViewCandidate& v) { return {{}, v}; }
// Reports pass their value (and its event list) into the new Python object.
inline PyCloseApproachReport wrap(CloseApproachReport v) { return {{}, std::move(v)}; }
inline PyProximityReport wrap(ProximityReport v) { return {{}, std::move(v)}; }
inline PyManeuverReport wrap(ManeuverReport v) { return {{}, std::move(v)}; }
inline PyHorizonAccessReport wrap(HorizonAccessReport v) { return {{}, std::move(v)}; }
inline PyFieldOfViewReport wrap(FieldOfViewReport v) { return {{}, std::move(v)}; }

// A new Python list of new objects holding copies of the records, in order.
template <class T>
pybind11::list records_to_list(const std::vector<T>& records) {
  pybind11::list out(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), kit::to_py(wrap(records[i])).release().ptr());
  return out;
}

// Copies of the records held by a sequence of wrapper objects (each read under a shared
// borrow); a wrong element type raises TypeError naming `arg`.
template <class T>
std::vector<T> records_from(const std::vector<PyRecord<T>*>& objects) {
  std::vector<T> out;
  out.reserve(objects.size());
  for (PyRecord<T>* p : objects) {
    kit::Ref<PyRecord<T>> r(*p);
    out.push_back(r->inner);
  }
  return out;
}

void bind_close_approach(pybind11::module_& m);
void bind_proximity_event(pybind11::module_& m);
void bind_maneuver_event(pybind11::module_& m);
void bind_horizon_access(pybind11::module_& m);
void bind_field_of_view_candidate(pybind11::module_& m);
void bind_close_approach_report(pybind11::module_& m);
void bind_proximity_report(pybind11::module_& m);
void bind_maneuver_report(pybind11::module_& m);
void bind_horizon_access_report(pybind11::module_& m);
void bind_field_of_view_report(pybind11::module_& m);

}  // namespace orv
