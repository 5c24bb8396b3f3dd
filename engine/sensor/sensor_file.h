// The sensor file reader (engine-internal). Format: README.md, "Sensor files".
#pragma once

#include <string>
#include <vector>

#include "saalengine/sensor.h"

namespace saalengine::sensor {

struct SensorRecord {
  int number = 0;
  std::string description;  // at most 24 bytes
  double xa[SENSOR_ARRAY_SIZE] = {};
};

// Reads every sensor of the lines of one file. False with *why naming the line number and
// what is wrong; *out is then unspecified.
bool read_sensor_lines(const std::vector<std::string>& lines, std::vector<SensorRecord>* out,
                       std::string* why);

}  // namespace saalengine::sensor
