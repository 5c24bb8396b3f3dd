// The Python class GeodeticModel.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/geodetic_model.h"

namespace orv {

namespace {
// The Python value is the enumerator's underlying integer, not its name.
int value_of(GeodeticModel v) { return static_cast<int>(v); }
}  // namespace

void bind_geodetic_model(pybind11::module_& m) {
  // WGS72, WGS84 and EGM96 each become a class attribute of GeodeticModel.
  kit::bind_enum<GeodeticModel>(m, "GeodeticModel", {{"WGS72", GeodeticModel::WGS72}, {"WGS84", GeodeticModel::WGS84}, {"EGM96", GeodeticModel::EGM96}}, value_of);
}

}  // namespace orv
