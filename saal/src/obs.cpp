/*
 * Loads B3 observation files into the engine's store and turns each stored record into a ParsedB3.
 * parse_all asks for the count, then for the keys in read order, then reads each key through
 * parse_key. parse_key fetches every field in one call and keeps only those the observation type
 * carries. Error messages are fetched right after the failing engine call, before a sensor lookup
 * could replace them. Sensor positions for types other than 8 and 9 come from the sensor store,
 * converted from geodetic to Earth-fixed coordinates.
 */
#include "saal/src/obs.h"

#include "saal/src/lib.h"
#include "saal/src/sensor.h"
#include "saalengine/astrofunc.h"
#include "saalengine/obs.h"
#include "saalengine/sensor.h"

namespace saal::obs {

namespace {

// Order code of ObsGetLoaded: the order in which the cards were read.
constexpr int kReadOrder = 9;
// Extended-array position that is 1 when the card carries a range.
constexpr std::size_t kRangePresent = 22;

// The Earth-fixed position of the sensor of this number, when the store holds it and it
// has a location. A sensor that cannot be found or read simply gives none.
std::optional<std::array<double, 3>> sensor_position_of(int sensor_number) {
  // Keys below 1 are treated as no such sensor.
  const int64_t key = SensorGetSenKey(sensor_number);
  if (key < 1) {
    (void)get_last_error_message();  // the lookup's message is not wanted
    return std::nullopt;
  }
  auto sensor = sensor::ParsedSensor::from_key(key);
  // All three coordinates are required. A sensor missing any of them gives no position rather than
  // a partial one.
  if (!sensor || !sensor->latitude || !sensor->longitude || !sensor->altitude)
    return std::nullopt;
  const double llh[3] = {*sensor->latitude, *sensor->longitude, *sensor->altitude};
  std::array<double, 3> efg{};
  LLHToEFGPos(llh, efg.data());
  return efg;
}

}  // namespace

Status load_file(const std::string& path) {
  // The engine sees the path cut at 512 bytes, but the error text repeats the full path as given.
  GetSetString buffer(path);
  if (ObsLoadFile(buffer.c_str()) != 0) return err("Error loading B3 file: " + path);
  return {};
}

Result<ParsedB3> parse_key(int64_t key) {
  GetSetString classification, type_text;
  int satellite = 0, sensor = 0, track = 0, astat = 0, site_tag = 0, spadoc_tag = 0;
  double time = 0.0, el_or_dec = 0.0, az_or_ra = 0.0, range = 0.0, range_rate = 0.0;
  double el_rate = 0.0, az_rate = 0.0, range_accel = 0.0;
  double pos[3] = {0.0, 0.0, 0.0}, vel[3] = {0.0, 0.0, 0.0};
  // Zero-filled so that an extended slot the engine leaves untouched reads 0.0.
  double ext[OBS_EXT_ARRAY_SIZE] = {};
  const int status = ObsGetAllFields(key, classification.data(), &satellite, &sensor, &time,
                                     &el_or_dec, &az_or_ra, &range, &range_rate, &el_rate,
                                     &az_rate, &range_accel, type_text.data(), &track, &astat,
                                     &site_tag, &spadoc_tag, pos, vel, ext);
  // Read at once: a sensor lookup would replace the message.
  if (status != 0) return err(get_last_error_message());

  ParsedB3 r;
  r.security_classification = trim(classification.value());
  r.satellite_number = satellite;
  r.sensor_number = sensor;
  r.epoch = time;
  // An empty type field is looked up as 'X'.
  const char letter = type_text.c_str()[0] != '\0' ? type_text.c_str()[0] : 'X';
  r.observation_type = ObsTypeCToI(letter);
  r.track_indicator = track;
  r.astat = astat;
  r.site_tag = site_tag;
  r.spadoc_tag = spadoc_tag;

  // Only exactly 1.0 marks a range on the card. Any other value, including 0 from an untouched
  // slot, leaves the optional range empty.
  const bool card_range = ext[kRangePresent] == 1.0;
  switch (r.observation_type) {
    case 0:
      r.range_rate = range_rate;
      break;
    case 1:
      r.elevation = el_or_dec;
      r.azimuth = az_or_ra;
      break;
    case 2:
    case 3:
    case 4:
      r.elevation = el_or_dec;
      r.azimuth = az_or_ra;
      r.range = range;
      // Types 3 and 4 add range rate, and type 4 also adds both angle rates and the range
      // acceleration. For example, type 3 ends with elevation, azimuth, range and range_rate.
      if (r.observation_type >= 3) r.range_rate = range_rate;
      if (r.observation_type == 4) {
        r.elevation_rate = el_rate;
        r.azimuth_rate = az_rate;
        r.range_acceleration = range_accel;
      }
      break;
    case 5:
    case 9:
      r.declination = el_or_dec;
      r.right_ascension = az_or_ra;
      // For these types the engine's range-rate output slot carries the equinox code, stored here
      // as an int.
      r.equinox = to_i32_saturating(range_rate);  // the output holds the equinox code
      if (card_range) r.range = range;
      break;
    case 6:
      r.range = range;
      break;
    case 8:
      r.elevation = el_or_dec;
      r.azimuth = az_or_ra;
      if (card_range) r.range = range;
      break;
    // Type 7 and any unlisted type keep only the common fields.
    default:
      break;
  }

  if (r.observation_type == 8 || r.observation_type == 9) {
    r.sensor_position = std::array<double, 3>{pos[0], pos[1], pos[2]};
  } else {
    r.sensor_position = sensor_position_of(sensor);
  }
  return r;
}

Result<std::vector<ParsedB3>> parse_all() {
  const int count = ObsGetCount();
  if (count < 0) return err(get_last_error_message());
  // A zero count returns an empty list before ObsGetLoaded is asked to fill an empty buffer.
  std::vector<int64_t> keys(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
  if (keys.empty()) return std::vector<ParsedB3>{};
  if (ObsGetLoaded(kReadOrder, keys.data()) != 0) return err(get_last_error_message());
  std::vector<ParsedB3> out;
  out.reserve(keys.size());
  for (int64_t key : keys) {
    auto r = parse_key(key);
    // The first unreadable key fails the whole call, and observations already parsed are dropped.
    if (!r) return std::move(r).take_error();
    out.push_back(std::move(*r));
  }
  return out;
}

// The engine's status is discarded.
void clear() { (void)ObsRemoveAll(); }

}  // namespace saal::obs
