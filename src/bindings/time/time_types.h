// Wrapper types of the `time` classes, shared by every submodule that takes or returns them.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/time/epoch.h"
#include "src/time/time_components.h"
#include "src/time/time_span.h"

namespace orv {

struct PyEpoch {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Epoch inner;
};

struct PyTimeSpan {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  TimeSpan inner;
};

struct PyTimeComponents {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  TimeComponents inner;
};

inline PyEpoch wrap(const Epoch& e) { return PyEpoch{{}, e}; }
inline PyTimeSpan wrap(const TimeSpan& s) { return PyTimeSpan{{}, s}; }
inline PyTimeComponents wrap(const TimeComponents& c) { return PyTimeComponents{{}, c}; }

// Refuse an Epoch or TimeSpan given as argument i of a call whose day count is not a
// finite number (NaN or infinite), with ValueError naming the argument as the caller
// wrote it: "end must be a finite epoch, got inf days since 1950", "step must be a finite
// time span, got nan days". The calls that build ephemerides, grids, plot data or reports
// over a span check their epochs and spans with these after every argument is converted
// (so a wrong type is still a TypeError) and before any work starts.
void require_finite(const kit::Args& a, std::size_t i, const Epoch& epoch);
void require_finite(const kit::Args& a, std::size_t i, const TimeSpan& span);

void bind_epoch(pybind11::module_& m);
void bind_time_span(pybind11::module_& m);
void bind_time_components(pybind11::module_& m);

}  // namespace orv
