// Wrapper types of the `propagation` classes.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/propagation/force_properties.h"

namespace orv {

struct PyForceProperties {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  ForceProperties inner;
};

inline PyForceProperties wrap(const ForceProperties& f) { return PyForceProperties{{}, f}; }

void bind_force_properties(pybind11::module_& m);

}  // namespace orv
