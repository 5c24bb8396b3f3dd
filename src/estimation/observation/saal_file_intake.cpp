// Observation::from_saal_files: the sensor file and the B3 file are loaded into the
// libraries' process-wide stores, read back, turned into observations (b3_record.cpp), and
// both stores are emptied again before the call returns, on success and on failure alike.
// One process-wide mutex keeps two intakes from interleaving on the shared stores.
#include <mutex>

#include "saal/src/obs.h"
#include "saal/src/lib.h"
#include "src/lib/log.h"
#include "saal/src/sensor.h"
#include "src/estimation/observation/b3_record.h"
#include "src/estimation/observation/observation.h"

namespace orv {

namespace {

std::mutex& intake_mutex() {
  static std::mutex m;
  return m;
}

// Both stores emptied; the first error stays the one reported.
Error fail(Error e) {
  saal::obs::clear();
  (void)saal::sensor::clear();
  return e;
}

Result<std::vector<Observation>> read_loaded_files(const std::string& sensor_file,
                                                   const std::string& observation_file) {
  if (auto st = saal::sensor::load_file(sensor_file); !st) return std::move(st).take_error();
  if (auto st = saal::obs::load_file(observation_file); !st) {
    // The error names only the file; the reader's own text says which card and field.
    std::string detail = saal::get_last_error_message();
    if (!detail.empty() && log::enabled(log::Level::Warn, "orvantis::estimation::observation"))
      log::emit(log::Level::Warn, "orvantis::estimation::observation", detail);
    return std::move(st).take_error();
  }
  auto records = saal::obs::parse_all();
  if (!records) return std::move(records).take_error();
  auto parsed_sensors = saal::sensor::parse_all();
  if (!parsed_sensors) return std::move(parsed_sensors).take_error();

  SensorTable sensors;
  for (auto& s : *parsed_sensors) sensors.insert_or_assign(s.number, std::move(s));

  std::vector<Observation> out;
  out.reserve(records->size());
  for (const auto& record : *records) {
    auto observation = observation_from_b3(record, sensors);
    if (!observation) return std::move(observation).take_error();
    if (*observation) out.push_back(std::move(**observation));
  }
  return out;
}

}  // namespace

Result<std::vector<Observation>> Observation::from_saal_files(const std::string& sensor_file,
                                                              const std::string& observation_file) {
  std::lock_guard<std::mutex> lock(intake_mutex());
  auto observations = read_loaded_files(sensor_file, observation_file);
  if (!observations) return fail(std::move(observations).take_error());
  saal::obs::clear();
  if (auto st = saal::sensor::clear(); !st) return std::move(st).take_error();
  return observations;
}

}  // namespace orv
