// saal::sgp4: SGP4 initialisation, propagation, re-epoching and removal (libsgp4prop).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "saal/src/result.h"

namespace saal::sgp4 {

struct PositionVelocity {
  std::array<double, 3> position;  // km, TEME
  std::array<double, 3> velocity;  // km/s
};

Status load(int64_t key);
// Removes the satellite from SGP4; the error text is returned but callers ignore it.
Status remove(int64_t key);
Result<PositionVelocity> get_position_velocity(int64_t key, double ds50_utc);
// The 64-value full output (time type 1: days since 1950 UTC); 15..20 mean elements.
Result<std::array<double, 64>> get_full_state(int64_t key, double ds50_utc);
// Mean equinoctial elements at the time (the rates are discarded).
Result<std::array<double, 6>> get_equinoctial(int64_t key, double ds50_utc);
// The element set moved to the new epoch, as two lines trimmed of white space.
Result<std::pair<std::string, std::string>> reepoch_tle(int64_t key, double ds50_utc);

}  // namespace saal::sgp4
