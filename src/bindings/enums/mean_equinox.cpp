// The Python class MeanEquinox.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/mean_equinox.h"

namespace orv {

namespace {
// The Python value is the enumerator's underlying integer, not its name.
int value_of(MeanEquinox v) { return static_cast<int>(v); }
}  // namespace

void bind_mean_equinox(pybind11::module_& m) {
  // Each of the four listed pairs becomes a class attribute.
  kit::bind_enum<MeanEquinox>(m, "MeanEquinox", {{"OfDate", MeanEquinox::OfDate}, {"OfYear", MeanEquinox::OfYear}, {"J2000", MeanEquinox::J2000}, {"B1950", MeanEquinox::B1950}}, value_of);
}

}  // namespace orv
