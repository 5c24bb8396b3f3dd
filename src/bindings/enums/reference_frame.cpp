// The Python class ReferenceFrame.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/reference_frame.h"

namespace orv {

namespace {
// The Python value is the variant's name string from name_of.
std::string value_of(ReferenceFrame v) { return name_of(v); }
}  // namespace

void bind_reference_frame(pybind11::module_& m) {
  // TEME, EFG, ECR and J2000 each become a class attribute of ReferenceFrame.
  kit::bind_enum<ReferenceFrame>(m, "ReferenceFrame", {{"TEME", ReferenceFrame::TEME}, {"EFG", ReferenceFrame::EFG}, {"ECR", ReferenceFrame::ECR}, {"J2000", ReferenceFrame::J2000}}, value_of);
}

}  // namespace orv
