/*
 * Reads sensors out of the library's process-wide store: load_file fills it, parse_all asks for
 * the count and the keys in load order and builds a ParsedSensor per key, and clear empties it.
 * from_key reads the sensor array and text through get_arrays, then get_lla reads the same sensor
 * again to pick its location by type.
 */
#include "saal/src/sensor.h"

#include <cmath>
#include <limits>

#include "saal/src/astro.h"
#include "saal/src/lib.h"
#include "saalengine/sensor.h"

namespace saal {

int to_i32_saturating(double v) {
  // NaN is tested first because every comparison with NaN is false, so it would otherwise reach
  // the cast, whose result for NaN is undefined.
  if (std::isnan(v)) return 0;
  // The bounds are compared as doubles so an out-of-range value never reaches the cast: 3e9 gives
  // 2147483647 and -3e9 gives the minimum, while 2.9 truncates to 2.
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace saal

namespace saal::sensor {

namespace {

// Order code of SensorGetLoaded: the order in which the sensors were loaded.
constexpr int kLoadOrder = 2;
// Bytes 3..26 of the sensor text hold the description.
constexpr std::size_t kDescriptionStart = 3;
constexpr std::size_t kDescriptionLength = 24;

std::optional<double> non_zero(double v) {
  if (v == 0.0) return std::nullopt;
  return v;
}

}  // namespace

Status load_file(const std::string& path) {
  GetSetString buffer(path);
  return check(SensorLoadFile(buffer.c_str()));
}

Result<std::pair<SensorArray, std::string>> get_arrays(int64_t key) {
  SensorArray xa{};
  GetSetString text;
  if (SensorDataToArray(key, xa.data(), text.data()) != 0) return err(get_last_error_message());
  return std::make_pair(xa, text.value());
}

Result<std::optional<Lla>> get_lla(int64_t key) {
  SensorArray xa{};
  GetSetString text;
  if (SensorDataToArray(key, xa.data(), text.data()) != 0) return err(get_last_error_message());
  // The type is held as a double: 2.7 truncates to 2, and NaN becomes 0, which falls to the error
  // case.
  switch (to_i32_saturating(xa[10])) {
    case 1:
    case 2: {
      auto lla = astro::efg_to_lla({xa[11], xa[12], xa[13]});
      if (!lla) return std::optional<Lla>{};
      return std::optional<Lla>{*lla};
    }
    case 3:
      return std::optional<Lla>{Lla{xa[11], xa[12], xa[13]}};
    case 4:
      return std::optional<Lla>{};
    default:
      return err("Unknown sensor location type.");
  }
}

Result<ParsedSensor> ParsedSensor::from_key(int64_t key) {
  auto arrays = get_arrays(key);
  if (!arrays) return std::move(arrays).take_error();
  const auto& [xa, text] = *arrays;

  ParsedSensor s;
  s.key = key;
  s.number = to_i32_saturating(xa[0]);
  // A text too short to hold the description columns simply has none.
  if (text.size() > kDescriptionStart) {
    // substr clamps to the end of the text, so a 10-byte text gives only bytes 3..9.
    std::string description = trim(lossy_utf8(text.substr(kDescriptionStart, kDescriptionLength)));
    if (!description.empty()) s.description = std::move(description);
  }

  // This is a second read of the store; a failure here discards the fields already filled.
  auto lla = get_lla(key);
  if (!lla) return std::move(lla).take_error();
  if (*lla) {
    s.latitude = (**lla)[0];
    s.longitude = (**lla)[1];
    s.altitude = (**lla)[2];
  }

  // A stored -0.0 compares equal to 0.0, so it also comes out absent.
  s.value_3 = non_zero(xa[3]);
  s.value_4 = non_zero(xa[4]);
  s.value_5 = non_zero(xa[5]);
  s.value_110 = non_zero(xa[110]);
  s.value_111 = non_zero(xa[111]);
  s.value_112 = non_zero(xa[112]);
  s.value_113 = non_zero(xa[113]);
  s.value_114 = non_zero(xa[114]);
  s.value_115 = non_zero(xa[115]);
  // The sector bounds stay plain doubles, so a 0.0 here is kept as a value.
  s.value_14 = xa[14];
  s.value_15 = xa[15];
  s.position_6_is_zero = xa[6] == 0.0;
  s.position_7_is_one = xa[7] == 1.0;
  return s;
}

Result<std::vector<ParsedSensor>> parse_all() {
  const int count = SensorGetCount();
  if (count < 0) return err(get_last_error_message());
  std::vector<int64_t> keys(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
  // With zero sensors the empty list returns before SensorGetLoaded is called.
  if (keys.empty()) return std::vector<ParsedSensor>{};
  if (SensorGetLoaded(kLoadOrder, keys.data()) != 0) return err(get_last_error_message());
  std::vector<ParsedSensor> out;
  out.reserve(keys.size());
  for (int64_t key : keys) {
    auto s = ParsedSensor::from_key(key);
    if (!s) return std::move(s).take_error();
    out.push_back(std::move(*s));
  }
  return out;
}

Status clear() { return check(SensorRemoveAll()); }

}  // namespace saal::sensor
