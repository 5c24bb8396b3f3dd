/*
 * Thin wrappers over the SGP4 library for element sets already held under a key: load initialises
 * one, the getters propagate it to a UTC time in days since 1950, and remove drops it. A non-zero
 * status becomes the library's last error message.
 */
#include "saal/src/sgp4.h"

#include "saal/src/lib.h"
#include "saalengine/sgp4prop.h"

namespace saal::sgp4 {

Status load(int64_t key) { return check(Sgp4InitSat(key)); }

Status remove(int64_t key) { return check(Sgp4RemoveSat(key)); }

Result<PositionVelocity> get_position_velocity(int64_t key, double ds50_utc) {
  PositionVelocity pv{{0, 0, 0}, {0, 0, 0}};
  if (Sgp4PropDs50UtcPosVel(key, ds50_utc, pv.position.data(), pv.velocity.data()) != 0)
    return err(get_last_error_message());
  return pv;
}

Result<std::array<double, 64>> get_full_state(int64_t key, double ds50_utc) {
  std::array<double, 64> out{};
  if (Sgp4PropAll(key, 1, ds50_utc, out.data()) != 0) return err(get_last_error_message());
  return out;
}

Result<std::array<double, 6>> get_equinoctial(int64_t key, double ds50_utc) {
  std::array<double, 6> eqnx{}, rates{};
  // The rates buffer must be supplied for the call even though only the elements are returned.
  if (XpGetNativeElts(key, ds50_utc, eqnx.data(), rates.data()) != 0) return err(get_last_error_message());
  return eqnx;
}

Result<std::pair<std::string, std::string>> reepoch_tle(int64_t key, double ds50_utc) {
  GetSetString l1, l2;
  if (Sgp4ReepochTLE(key, ds50_utc, l1.data(), l2.data()) != 0) return err(get_last_error_message());
  // Trimming drops the padding of the fixed-width line buffers.
  return std::make_pair(trim(l1.value()), trim(l2.value()));
}

}  // namespace saal::sgp4
