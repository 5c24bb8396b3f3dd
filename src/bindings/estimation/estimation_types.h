// Wrapper types of the `estimation` classes, shared by every submodule that takes or
// returns them, and the list conversions of observations, collections, residuals and
// associations.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "src/bindings/kit/kit.h"
#include "src/estimation/association/collection_association.h"
#include "src/estimation/association/observation_association.h"
#include "src/estimation/covariance/covariance.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/observation_collection/observation_collection.h"
#include "src/estimation/residuals/observation_residual.h"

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

struct PyObservationResidual {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  ObservationResidual inner;
};

struct PyObservationAssociation {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  ObservationAssociation inner;
};

struct PyCollectionAssociationReport {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  CollectionAssociationReport inner;
};

inline PyObservation wrap(const Observation& v) { return PyObservation{{}, v}; }
inline PyObservation wrap(Observation&& v) { return PyObservation{{}, std::move(v)}; }
inline PyObservationCollection wrap(const ObservationCollection& v) { return PyObservationCollection{{}, v}; }
inline PyObservationCollection wrap(ObservationCollection&& v) { return PyObservationCollection{{}, std::move(v)}; }
inline PyCovariance wrap(const Covariance& v) { return PyCovariance{{}, v}; }
inline PyObservationResidual wrap(const ObservationResidual& v) { return PyObservationResidual{{}, v}; }
inline PyObservationAssociation wrap(const ObservationAssociation& v) { return PyObservationAssociation{{}, v}; }
inline PyCollectionAssociationReport wrap(CollectionAssociationReport v) {
  return PyCollectionAssociationReport{{}, std::move(v)};
}

// Copies of the observations of a list argument (each read under a shared borrow). Every
// entry point taking a list of observations converts it so: anything but a list of
// Observation raises TypeError "argument '<name>': expected a list of Observation, got ...".
std::vector<Observation> observation_copies(const kit::ListOf<PyObservation>& list);
std::vector<Observation> observation_list_arg(kit::Args& a, std::size_t i);
// A new list of new Observation objects holding copies.
pybind11::list observations_to_py(const std::vector<Observation>& observations);

// Copies of the observation collections of a sequence argument (each read under a shared
// borrow).
std::vector<ObservationCollection> collection_list_arg(kit::Args& a, std::size_t i);
// Copies of the associations of a sequence argument, and a new list of new
// ObservationAssociation objects holding copies.
std::vector<ObservationAssociation> association_list_arg(kit::Args& a, std::size_t i);
pybind11::list associations_to_py(const std::vector<ObservationAssociation>& associations);
// A new list of new ObservationResidual objects holding copies.
pybind11::list residuals_to_py(const std::vector<ObservationResidual>& residuals);

void bind_observation(pybind11::module_& m);
void bind_covariance(pybind11::module_& m);
void bind_observation_collection(pybind11::module_& m);
void bind_observation_residual(pybind11::module_& m);
void bind_observation_association(pybind11::module_& m);
void bind_collection_association_report(pybind11::module_& m);

}  // namespace orv
