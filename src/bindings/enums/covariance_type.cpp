// The Python class CovarianceType.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/covariance_type.h"

namespace orv {

namespace {
// The Python value is the variant's name string from name_of.
std::string value_of(CovarianceType v) { return name_of(v); }
}  // namespace

void bind_covariance_type(pybind11::module_& m) {
  // Three variants become class attributes; each equals only an instance of CovarianceType holding
  // the same variant.
  kit::bind_enum<CovarianceType>(m, "CovarianceType", {{"Inertial", CovarianceType::Inertial}, {"Relative", CovarianceType::Relative}, {"Equinoctial", CovarianceType::Equinoctial}}, value_of);
}

}  // namespace orv
