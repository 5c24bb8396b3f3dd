// Wrapper types of the `propagation` classes.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/propagation/batch_propagator.h"
#include "src/propagation/force_properties.h"
#include "src/propagation/inertial_propagator.h"
#include "src/propagation/sgp4_output.h"

namespace orv {

// Each wrapper pairs a kit::BorrowFlag with the wrapped value, and the bindings reach that value
// through kit::Ref objects built from the wrapper.
struct PyForceProperties {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  ForceProperties inner;
};

struct PyInertialPropagator {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  InertialPropagator inner;
};

struct PySGP4Output {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  SGP4Output inner;
};

struct PyBatchPropagator {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  BatchPropagator inner;
};

// The field is named value rather than inner, and the backend binding reads .value to match.
struct PyPropagationBackend {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  PropagationBackend value;
};

// Each wrap starts the wrapper with a default borrow flag; only ForceProperties and
// InertialPropagator get one in this header.
inline PyForceProperties wrap(const ForceProperties& f) { return PyForceProperties{{}, f}; }
inline PyInertialPropagator wrap(const InertialPropagator& p) { return PyInertialPropagator{{}, p}; }

// Each bind function adds one class to the module it is given, and register_propagation calls them
// in order.
void bind_force_properties(pybind11::module_& m);
void bind_inertial_propagator(pybind11::module_& m);
void bind_sgp4_output(pybind11::module_& m);
void bind_batch_propagator(pybind11::module_& m);
void bind_propagation_backend(pybind11::module_& m);

}  // namespace orv
