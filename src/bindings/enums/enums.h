// The enumeration classes of the `enums` submodule, and their wrapper types.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/enums/enum_class.h"
#include "src/enums/association_confidence.h"
#include "src/enums/classification.h"
#include "src/enums/covariance_type.h"
#include "src/enums/geodetic_model.h"
#include "src/enums/keplerian_type.h"
#include "src/enums/mean_equinox.h"
#include "src/enums/reference_frame.h"
#include "src/enums/time_system.h"

namespace orv {

using PyTimeSystem = PyEnum<TimeSystem>;
using PyReferenceFrame = PyEnum<ReferenceFrame>;
using PyClassification = PyEnum<Classification>;
using PyKeplerianType = PyEnum<KeplerianType>;
using PyMeanEquinox = PyEnum<MeanEquinox>;
using PyGeodeticModel = PyEnum<GeodeticModel>;
using PyCovarianceType = PyEnum<CovarianceType>;
using PyAssociationConfidence = PyEnum<AssociationConfidence>;

// Each of these adds one enumeration class to the module it is given, through kit::bind_enum.
// register_enums calls all eight, in this order, on the enums submodule. The PyEnum aliases above
// are the wrappers those classes hold, so other bindings hand an enum to Python by building, for
// example, PyCovarianceType{{}, value}.
void bind_time_system(pybind11::module_& m);
void bind_reference_frame(pybind11::module_& m);
void bind_classification(pybind11::module_& m);
void bind_keplerian_type(pybind11::module_& m);
void bind_mean_equinox(pybind11::module_& m);
void bind_geodetic_model(pybind11::module_& m);
void bind_covariance_type(pybind11::module_& m);
void bind_association_confidence(pybind11::module_& m);

}  // namespace orv
