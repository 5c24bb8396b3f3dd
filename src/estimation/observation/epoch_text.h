// The calendar text of an epoch used in the estimation texts: "YYYY-MM-DDTHH:MM:SS.sss"
// from the libraries' split of the raw day count (no time-system conversion, no zone
// suffix, the second written with three decimals and zero-padded to six characters).
#pragma once

#include <string>

#include "src/time/epoch.h"

namespace orv {

std::string ymd_text(const Epoch& epoch);

}  // namespace orv
