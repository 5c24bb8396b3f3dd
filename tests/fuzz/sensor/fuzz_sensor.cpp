// Fuzz harness of the sensor file loader (libsensor).
//
// Input: the content of a sensor file. The loader either refuses it, leaving the store
// empty, or stores every sensor; each stored sensor must then read back with finite values
// inside the ranges the file format documents (README, "Sensor files"), and a text that
// starts with its number. The store is emptied after every input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "saalengine/sensor.h"
#include "tests/fuzz/common/fuzz_support.h"

namespace {

struct Range {
  int index;
  const char* name;
  double lo, hi;
};

// Ranges of the array positions that hold them for every sensor.
constexpr Range kAlways[] = {
    {0, "sensor number", 1, 999},  {5, "minimum elevation", -90, 90},
    {6, "optical flag", 0, 1},     {7, "ranging flag", 0, 1},
    {10, "location type", 1, 4},   {14, "azimuth sector start", 0, 360},
    {15, "azimuth sector end", 0, 360},
};
// Geodetic locations (type 3).
constexpr Range kGeodetic[] = {
    {11, "latitude", -90, 90}, {12, "longitude", -180, 360}, {13, "altitude", -10, 100}};

void check_range(long long key, const Range& r, const double* xa) {
  FUZZ_CHECK(xa[r.index] >= r.lo && xa[r.index] <= r.hi, "sensor key %lld: %s %.17g outside %g..%g",
             key, r.name, xa[r.index], r.lo, r.hi);
}

void check_sensor(int64_t key) {
  const long long k = static_cast<long long>(key);
  double xa[SENSOR_ARRAY_SIZE];
  char text[SAAL_TEXT_LEN + 1];
  FUZZ_CHECK(SensorDataToArray(key, xa, text) == 0, "stored key %lld cannot be read", k);
  for (int i = 0; i < SENSOR_ARRAY_SIZE; ++i)
    FUZZ_CHECK(std::isfinite(xa[i]), "sensor key %lld: position %d is %g", k, i, xa[i]);
  for (const Range& r : kAlways) check_range(k, r, xa);
  if (xa[10] == 3.0)
    for (const Range& r : kGeodetic) check_range(k, r, xa);
  char number[8];
  std::snprintf(number, sizeof number, "%03d", static_cast<int>(xa[0]));
  FUZZ_CHECK(std::strncmp(text, number, 3) == 0 && std::strlen(text) == 27,
             "sensor key %lld: text '%s' for number %g", k, text, xa[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file("sensor");
  const int rc = SensorLoadFile(file.write(data, size).c_str());
  const int count = SensorGetCount();
  if (rc != 0) {
    FUZZ_CHECK(count == 0, "a refused file left %d sensors in the store", count);
    return 0;
  }
  std::vector<int64_t> keys(static_cast<std::size_t>(count) + 1);
  const int got = SensorGetLoadedKeys(SENSOR_ORDER_NUMBER, count + 1, keys.data());
  FUZZ_CHECK(got == count, "%d keys for %d sensors", got, count);
  for (int i = 0; i < got; ++i) check_sensor(keys[static_cast<std::size_t>(i)]);
  SensorRemoveAll();
  return 0;
}
