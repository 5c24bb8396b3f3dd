// Registration of the `estimation` submodule. Its classes, in their fixed order:
//   Observation, ObservationResidual, BatchLeastSquares, Covariance, ObservationAssociation,
//   ObservationCollection, CollectionAssociationReport.
// ObservationResidual, BatchLeastSquares, ObservationAssociation and
// CollectionAssociationReport join in their places as they are written.
#include "src/bindings/estimation/estimation_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_estimation(pybind11::module_& parent) {
  kit::register_submodule(parent, "estimation", [](pybind11::module_& m) {
    bind_observation(m);
    bind_covariance(m);
    bind_observation_collection(m);
  });
}

}  // namespace orv
