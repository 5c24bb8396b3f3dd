// Wrapper types of the `estimation` classes, shared by every submodule that takes or
// returns them, and the list conversions of observations.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "src/bindings/kit/kit.h"
#include "src/estimation/covariance/covariance.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/observation_collection/observation_collection.h"

namespace orv {

struct PyObservation {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Observation inner;
};

struct PyObservationCollection {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  ObservationCollection inner;
};

struct PyCovariance {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Covariance inner;
};

inline PyObservation wrap(const Observation& v) { return PyObservation{{}, v}; }
inline PyObservation wrap(Observation&& v) { return PyObservation{{}, std::move(v)}; }
inline PyObservationCollection wrap(const ObservationCollection& v) { return PyObservationCollection{{}, v}; }
inline PyObservationCollection wrap(ObservationCollection&& v) { return PyObservationCollection{{}, std::move(v)}; }
inline PyCovariance wrap(const Covariance& v) { return PyCovariance{{}, v}; }

// Copies of the observations of a sequence argument (each read under a shared borrow).
std::vector<Observation> observation_list_arg(kit::Args& a, std::size_t i);
// A new list of new Observation objects holding copies.
pybind11::list observations_to_py(const std::vector<Observation>& observations);

void bind_observation(pybind11::module_& m);
void bind_covariance(pybind11::module_& m);
void bind_observation_collection(pybind11::module_& m);

}  // namespace orv
