// The Python class AssociationConfidence.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/association_confidence.h"

namespace orv {

namespace {
// The Python value is the variant's name string from name_of, not an integer.
std::string value_of(AssociationConfidence v) { return name_of(v); }
}  // namespace

void bind_association_confidence(pybind11::module_& m) {
  // Each listed pair becomes a class attribute whose repr joins class and variant name, for
  // example AssociationConfidence.Low.
  kit::bind_enum<AssociationConfidence>(m, "AssociationConfidence", {{"High", AssociationConfidence::High}, {"Medium", AssociationConfidence::Medium}, {"Low", AssociationConfidence::Low}}, value_of);
}

}  // namespace orv
