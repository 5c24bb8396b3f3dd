// Wrapper type of the Python class Ephemeris: a shared handle to an ephemeris body. Two
// Python objects may wrap handles to the same body; nothing is copied when one is wrapped.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/elements/ephemeris/ephemeris.h"

namespace orv {

struct PyEphemeris {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Ephemeris inner;
};

inline PyEphemeris wrap(const Ephemeris& e) { return PyEphemeris{{}, e}; }

void bind_ephemeris(pybind11::module_& m);

}  // namespace orv
