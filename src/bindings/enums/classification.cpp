// The Python class Classification.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/classification.h"

namespace orv {

namespace {
// Confidential gives "C" and Secret gives "S"; every other variant, Unclassified among them, falls
// to the default and gives "U".
std::string value_of(Classification v) { switch (v) { case Classification::Confidential: return "C"; case Classification::Secret: return "S"; default: return "U"; } }
}  // namespace

void bind_classification(pybind11::module_& m) {
  // The repr uses the listed names, for example Classification.Secret, while value yields the
  // one-letter code.
  kit::bind_enum<Classification>(m, "Classification", {{"Unclassified", Classification::Unclassified}, {"Confidential", Classification::Confidential}, {"Secret", Classification::Secret}}, value_of);
}

}  // namespace orv
