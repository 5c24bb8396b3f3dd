// saal::obs: B3 observation files and the process-wide observation store (libobs).
//
// Each stored observation is read back as a ParsedB3 holding the measurements its
// observation type carries (absent otherwise) and, when it can be had, the sensor's
// Earth-fixed position: from the card itself for types 8 and 9, else from the sensor of
// that number in the sensor store. The store outlives the calls: parse_all returns every
// observation it holds, whichever file brought it; clear empties it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "saal/src/result.h"

namespace saal::obs {

// One observation. Angles in degrees, range km, range rate km/s, angle rates deg/s, range
// acceleration km/s^2, epoch days since 1950 UTC.
//
// Present by observation_type (all others absent):
//   0 range_rate;  1 elevation, azimuth;  2 as 1 plus range;  3 as 2 plus range_rate;
//   4 as 3 plus elevation_rate, azimuth_rate, range_acceleration;
//   5 declination, right_ascension, equinox, range when the card has one;  6 range;
//   8 elevation, azimuth, range when the card has one;  9 as 5.
// An optional range left blank on the card (types 5, 8, 9) stays absent rather than
// reading as 0 km.
struct ParsedB3 {
  std::string security_classification;  // trimmed; may be empty
  int satellite_number = 0;
  int sensor_number = 0;
  double epoch = 0.0;
  int observation_type = 0;
  std::optional<double> elevation;
  std::optional<double> azimuth;
  std::optional<double> declination;
  std::optional<double> right_ascension;
  std::optional<double> range;
  std::optional<double> range_rate;
  std::optional<double> elevation_rate;
  std::optional<double> azimuth_rate;
  std::optional<double> range_acceleration;
  std::optional<int> equinox;  // MeanEquinox code of the right ascension and declination
  int track_indicator = 0;
  int astat = 0;
  int site_tag = 0;
  int spadoc_tag = 0;
  // EFG (km): the card's position for types 8 and 9; otherwise that of the sensor of
  // sensor_number when it is loaded and has a location.
  std::optional<std::array<double, 3>> sensor_position;
};

// Reads a B3 file into the store (path cut at 512 bytes). A failure is the text
// "Error loading B3 file: <path as given>".
Status load_file(const std::string& path);
// Every stored observation in read order; the first that cannot be read fails the whole.
Result<std::vector<ParsedB3>> parse_all();
// One stored observation; an unknown key is the library's last error message.
Result<ParsedB3> parse_key(int64_t key);
// Empties the store.
void clear();

}  // namespace saal::obs
