// One B3 record of the libraries' observation store turned into an Observation in the TEME
// frame of its epoch, with the sensor's noise figures taken from the sensor file.
#pragma once

#include <optional>
#include <unordered_map>

#include "saal/src/obs.h"
#include "saal/src/sensor.h"
#include "src/estimation/observation/observation.h"
#include "src/lib/result.h"

namespace orv {

// Sensors of a sensor file by number (the last one read wins).
using SensorTable = std::unordered_map<int, saal::sensor::ParsedSensor>;

inline constexpr const char* kObservationLogTarget = "orvantis::estimation::observation";

// The observation of a record, or none when the record is skipped (its sensor is not in
// the table, or it has no sensor position; each logged at Warn). A failing conversion is
// an error text.
Result<std::optional<Observation>> observation_from_b3(const saal::obs::ParsedB3& record,
                                                       const SensorTable& sensors);

}  // namespace orv
