// Helpers shared by the libobs and libsensor tests: scratch files, the last error, and
// the outputs of ObsGetAllFields gathered in one value.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "saalengine/obs.h"
#include "saalengine/sensor.h"

namespace obs_test {

std::string last_error();

// Writes text (bytes as given) to a new file of the process's scratch directory and returns
// its path. The directory is removed when the process ends.
std::string write_file(const std::string& name, const std::string& text);

// A path in the scratch directory that does not exist.
std::string missing_path(const std::string& name);

// Lines joined with eol after each one.
std::string lines(const std::vector<std::string>& ls, const std::string& eol = "\n");

struct Fields {
  int status = -1;
  std::string error;
  std::string classification, type;
  int satellite = -1, sensor = -1;
  double time = -1, el_dec = -1, az_ra = -1, range = -1, range_rate = -1;
  double el_rate = -1, az_rate = -1, range_accel = -1;
  int track = -1, astat = -1, site_tag = -1, spadoc_tag = -1;
  std::array<double, 3> pos{-1, -1, -1}, vel{-1, -1, -1};
  std::array<double, OBS_EXT_ARRAY_SIZE> ext{};
};

Fields fields(int64_t key);

// Every stored key in the given order (through ObsGetCount and ObsGetLoaded).
std::vector<int64_t> obs_keys(int order);
std::vector<int64_t> sensor_keys(int order);

struct Sensor {
  int status = -1;
  std::array<double, SENSOR_ARRAY_SIZE> xa{};
  std::array<char, SAAL_TEXT_LEN + 1> text{};
};
Sensor sensor(int64_t key);

// ds50 (1950-01-01 00:00 = 1.0) of 00:00 on day-of-year `day` of `year`, from ERFA's
// Gregorian calendar (eraCal2jd).
double erfa_ds50(int year, int day);

// Empties both stores before each test.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ObsRemoveAll();
    SensorRemoveAll();
  }
  void TearDown() override {
    ObsRemoveAll();
    SensorRemoveAll();
  }
};

}  // namespace obs_test
