// The Python class KeplerianType.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/keplerian_type.h"

namespace orv {

namespace {
// The Python value is the enumerator's underlying integer, not its name.
int value_of(KeplerianType v) { return static_cast<int>(v); }
}  // namespace

void bind_keplerian_type(pybind11::module_& m) {
  // BatchLeastSquares reads and takes these variants through its output_type property.
  kit::bind_enum<KeplerianType>(m, "KeplerianType", {{"MeanKozaiGP", KeplerianType::MeanKozaiGP}, {"MeanBrouwerGP", KeplerianType::MeanBrouwerGP}, {"MeanBrouwerXP", KeplerianType::MeanBrouwerXP}, {"Osculating", KeplerianType::Osculating}}, value_of);
}

}  // namespace orv
