// Registration of the `estimation` submodule. Its classes, in their fixed order:
//   Observation, ObservationResidual, BatchLeastSquares, Covariance, ObservationAssociation,
//   ObservationCollection, CollectionAssociationReport.
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/registration.h"

namespace orv {

void bind_batch_least_squares(pybind11::module_& m);  // batch_least_squares.cpp

void register_estimation(pybind11::module_& parent) {
  kit::register_submodule(parent, "estimation", [](pybind11::module_& m) {
    bind_observation(m);
    bind_observation_residual(m);
    bind_batch_least_squares(m);
    bind_covariance(m);
    bind_observation_association(m);
    bind_observation_collection(m);
    bind_collection_association_report(m);
  });
}

}  // namespace orv
