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

void bind_epoch(pybind11::module_& m);
void bind_time_span(pybind11::module_& m);
void bind_time_components(pybind11::module_& m);

}  // namespace orv
