// Scan step of the encounter searches.
#pragma once

namespace orv {

// 10 minutes: 0.006944444444444445 day (one unit in the last place above 1/144).
inline constexpr double kScanStepDays = 0.006944444444444445;

}  // namespace orv
