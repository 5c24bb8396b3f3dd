// saal::sensor: sensor files and the process-wide sensor store (libsensor).
//
// A sensor is read back from the store as its 128-value sensor array and its text (layouts
// in saalengine/sensor.h) and kept as a ParsedSensor. The store outlives the calls: parse_all
// returns every sensor it holds, whichever file brought it; clear empties it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "saal/src/result.h"

namespace saal {

// A float as a 32-bit integer: truncated toward zero, clamped to the 32-bit range; NaN
// gives 0.
int to_i32_saturating(double v);

}  // namespace saal

namespace saal::sensor {

inline constexpr std::size_t kSensorArraySize = 128;
using SensorArray = std::array<double, kSensorArraySize>;
// Geodetic latitude (deg), longitude (deg), altitude (km).
using Lla = std::array<double, 3>;

// One sensor of the store. Optional values are absent when the array holds exactly 0.0.
struct ParsedSensor {
  int64_t key = 0;                          // key in the store
  int number = 0;                           // position 0
  std::optional<std::string> description;   // text bytes 3..26, trimmed; absent when blank
  std::optional<double> latitude;           // get_lla: all three present or all absent
  std::optional<double> longitude;
  std::optional<double> altitude;
  std::optional<double> value_3, value_4, value_5;  // minimum, maximum range; minimum elevation
  std::optional<double> value_110, value_111;       // angular sigmas (deg)
  std::optional<double> value_112;                  // range sigma (km)
  std::optional<double> value_113;                  // range-rate sigma (km/s)
  std::optional<double> value_114, value_115;       // angular-rate sigmas (deg/s)
  double value_14 = 0.0, value_15 = 0.0;            // azimuth sector (deg)
  bool position_6_is_zero = false;
  bool position_7_is_one = false;

  // The arrays of the sensor, then its location (two reads of the store).
  static Result<ParsedSensor> from_key(int64_t key);
};

// Reads a sensor file into the store (path cut at 512 bytes); a failure is the library's
// last error message.
Status load_file(const std::string& path);
// Every stored sensor in load order; the first sensor that cannot be read fails the whole.
Result<std::vector<ParsedSensor>> parse_all();
// The sensor array and the untrimmed sensor text of a stored sensor.
Result<std::pair<SensorArray, std::string>> get_arrays(int64_t key);
// The sensor's geodetic location by its location type (array position 10): 1 and 2 give
// the position 11..13 converted from Earth-fixed (none when that fails, e.g. at the
// origin), 3 the positions 11..13 as they stand, 4 none; any other type is the error
// "Unknown sensor location type.".
Result<std::optional<Lla>> get_lla(int64_t key);
// Empties the store.
Status clear();

}  // namespace saal::sensor
