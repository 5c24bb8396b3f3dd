// The Python class TimeSystem.
#include "src/bindings/enums/enum_class.h"
#include "src/bindings/enums/enums.h"
#include "src/enums/time_system.h"

namespace orv {

namespace {
// The Python value is the variant's name string from name_of.
std::string value_of(TimeSystem v) { return name_of(v); }
}  // namespace

void bind_time_system(pybind11::module_& m) {
  // UTC, TAI, UT1 and TT each become a class attribute of TimeSystem.
  kit::bind_enum<TimeSystem>(m, "TimeSystem", {{"UTC", TimeSystem::UTC}, {"TAI", TimeSystem::TAI}, {"UT1", TimeSystem::UT1}, {"TT", TimeSystem::TT}}, value_of);
}

}  // namespace orv
