// B3 record -> Observation.
//
// Angles, by the first case that applies:
//   right ascension and declination (types 5, 9): rotated from the card's mean equinox
//     (MeanEquinox code c > 0) into TEME of the epoch with RotRADec_EqnxToDate; for c <= 0
//     the libraries' epoch-to-epoch rotation RotRADecl (106 nutation terms, direction 2)
//     from the epoch to the same epoch. Angular noise 0.002 deg whatever the sensor says.
//   azimuth and elevation (types 1-4, 8): the horizon measurement (range 1 km when the
//     card has none; missing rates 0) is placed in TEME with the sensor's local sidereal
//     angle theta = longitude + GMST and read back as topocentric TEME right ascension
//     and declination (Vallado, Fundamentals of Astrodynamics and Applications, 4th ed.,
//     algorithms 25-27, as done by RAEToECI and ECIToTopoComps). With both angle rates,
//     the right-ascension and declination rates of the same conversion are kept. Angular
//     noise sqrt(s110^2 + s111^2) from the two angular sigmas when both are given, else
//     0.002 deg; angular-rate noise sqrt(s114^2 + s115^2) likewise, else 0.002 deg/s.
//   neither (types 0, 6): right ascension and declination 0.
// Range and range rate are kept only when the sensor has the matching sigma, which
// becomes the sensor's noise figure.
#include "src/estimation/observation/b3_record.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "saal/src/astro.h"
#include "saalengine/astrofunc.h"
#include "src/lib/float_text.h"
#include "src/lib/log.h"

namespace orv {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kDefaultAngularNoise = 0.002;      // deg
constexpr double kDefaultAngularRateNoise = 0.002;  // deg/s
constexpr double kUnitRange = 1.0;                  // km, the range of a card without one
constexpr int kNutationTerms = 106;
constexpr int kRotateToDate = 2;

// Positions in the topocentric array of saal::astro::teme_to_topo.
constexpr std::size_t kTopoRa = 0, kTopoDec = 1, kTopoRaRate = 5, kTopoDecRate = 6;

template <class... A>
void note(log::Level level, fmt::format_string<A...> format, A&&... args) {
  if (!log::enabled(level, kObservationLogTarget)) return;
  log::emit(level, kObservationLogTarget, fmt::format(format, std::forward<A>(args)...));
}

// sqrt(a^2 + b^2) when both sigmas are given.
std::optional<double> combined(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a || !b) return std::nullopt;
  return std::sqrt(*a * *a + *b * *b);
}

// "Some(<value>)" or "None": the written form of an optional rate.
std::string optional_text(const std::optional<double>& v) {
  return v ? "Some(" + debug_f64(*v) + ")" : std::string("None");
}

struct Angles {
  double right_ascension = 0.0;
  double declination = 0.0;
  std::optional<double> right_ascension_rate;
  std::optional<double> declination_rate;
};

// Mean-equinox right ascension and declination -> TEME of the epoch.
Angles from_equinox(const saal::obs::ParsedB3& r) {
  const double t = r.epoch;
  const int code = r.equinox.value_or(0);
  Angles a;
  if (code > 0) {
    std::tie(a.right_ascension, a.declination) =
        saal::astro::topo_meme_to_teme(code, t, *r.right_ascension, *r.declination);
  } else {
    RotRADecl(kNutationTerms, kRotateToDate, t, *r.right_ascension, *r.declination, t,
              &a.right_ascension, &a.declination);
  }
  return a;
}

// Azimuth and elevation (with their rates when given) -> TEME topocentric angles.
Result<Angles> from_horizon(const saal::obs::ParsedB3& r, const Epoch& epoch,
                            const saal::astro::Geodetic& lla) {
  auto g = epoch.get_gst();
  if (!g) return std::move(g).take_error();
  const auto p = saal::astro::lla_to_teme(epoch.days_since_1950, lla);
  const double theta = lla[1] * kDegToRad + *g;
  const saal::astro::HorizonArray horizon{r.range.value_or(kUnitRange), *r.azimuth, *r.elevation,
                                          r.range_rate.value_or(0.0), r.azimuth_rate.value_or(0.0),
                                          r.elevation_rate.value_or(0.0)};
  auto satellite = saal::astro::horizon_to_teme(theta, lla[0], p, horizon);
  if (!satellite) return std::move(satellite).take_error();
  auto topo = saal::astro::teme_to_topo(theta, lla[0], p, *satellite);
  if (!topo) return std::move(topo).take_error();
  Angles a;
  a.right_ascension = (*topo)[kTopoRa];
  a.declination = (*topo)[kTopoDec];
  if (r.elevation_rate && r.azimuth_rate) {
    a.right_ascension_rate = (*topo)[kTopoRaRate];
    a.declination_rate = (*topo)[kTopoDecRate];
  }
  return a;
}

}  // namespace

Result<std::optional<Observation>> observation_from_b3(const saal::obs::ParsedB3& r,
                                                       const SensorTable& sensors) {
  const auto found = sensors.find(r.sensor_number);
  if (found == sensors.end()) {
    note(log::Level::Warn, "Skipping observation from tracked sensor {}", r.sensor_number);
    return std::optional<Observation>{};
  }
  if (!r.sensor_position) {
    note(log::Level::Warn, "Skipping observation from sensor {} with missing position", r.sensor_number);
    return std::optional<Observation>{};
  }
  const saal::sensor::ParsedSensor& ps = found->second;
  note(log::Level::Debug, "Processing type {} observation from sensor {}", r.observation_type,
       r.sensor_number);

  auto lla = saal::astro::efg_to_lla(*r.sensor_position);
  if (!lla) return std::move(lla).take_error();
  const Epoch epoch(r.epoch, TimeSystem::UTC);

  Sensor sensor(kDefaultAngularNoise);
  sensor.id = std::to_string(ps.number);
  sensor.name = ps.description;

  Angles angles;
  if (r.right_ascension && r.declination) {
    angles = from_equinox(r);
  } else if (r.azimuth && r.elevation) {
    auto a = from_horizon(r, epoch, *lla);
    if (!a) return std::move(a).take_error();
    angles = *a;
    if (angles.right_ascension_rate)
      sensor.angular_rate_noise = combined(ps.value_114, ps.value_115).value_or(kDefaultAngularRateNoise);
    if (auto sigma = combined(ps.value_110, ps.value_111)) sensor.angular_noise = *sigma;
  }

  TopocentricElements measured(angles.right_ascension, angles.declination);
  measured.right_ascension_rate = angles.right_ascension_rate;
  measured.declination_rate = angles.declination_rate;
  if (r.range && ps.value_112) {
    measured.range = r.range;
    sensor.range_noise = ps.value_112;
  }
  if (r.range_rate && ps.value_113) {
    measured.range_rate = r.range_rate;
    sensor.range_rate_noise = ps.value_113;
  }

  note(log::Level::Debug, "Set right ascension to {:.6f} ± {:.6f} deg", angles.right_ascension,
       sensor.angular_noise);
  note(log::Level::Debug, "Set declination to {:.6f} ± {:.6f} deg", angles.declination,
       sensor.angular_noise);
  if (measured.range)
    note(log::Level::Debug, "Set range to {:.3f} ± {:.3f} km", *measured.range, *sensor.range_noise);
  if (measured.range_rate)
    note(log::Level::Debug, "Set range rate to {:.3f} ± {:.3f} km/s", *measured.range_rate,
         *sensor.range_rate_noise);
  if (angles.right_ascension_rate) {
    note(log::Level::Debug, "Set right ascension rate to {} ± {:.3f} deg/s",
         optional_text(angles.right_ascension_rate), *sensor.angular_rate_noise);
    note(log::Level::Debug, "Set declination rate to {} ± {:.3f} deg/s",
         optional_text(angles.declination_rate), *sensor.angular_rate_noise);
  }

  const auto observer = saal::astro::lla_to_teme(epoch.days_since_1950, *lla);
  auto observation = Observation::create(std::move(sensor), epoch, std::move(measured),
                                         CartesianVector::from_array(observer));
  if (!observation) return std::move(observation).take_error();
  observation->set_observed_satellite_id(std::to_string(r.satellite_number));
  return std::optional<Observation>{std::move(*observation)};
}

}  // namespace orv
