// Test helpers of the constellation tests: random LEO element sets loaded through TLE, and
// constellations made of them.
#pragma once

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/bodies/constellation.h"
#include "src/elements/tle.h"
#include "src/propagation/force_properties.h"

namespace const_test {

inline constexpr double kEarthRadius = 6378.135;  // km, WGS-72
inline constexpr double kStart = 27088.0;         // 2024-02-29 00:00 UTC
inline constexpr double kMinute = 1.0 / 1440.0;

inline orv::Epoch utc(double days) { return orv::Epoch(days, orv::TimeSystem::UTC); }

// Shape of a random LEO population: altitude of the semi-major axis above the WGS-72
// equator (km), eccentricity and inclination (deg) drawn uniformly.
struct Population {
  double altitude_min = 500.0, altitude_max = 560.0;
  double eccentricity_max = 0.002;
  double inclination_min = 40.0, inclination_max = 100.0;
};

// One satellite of mean (Kozai) elements at kStart - 0.5 day, loaded through TLE, with the
// id "sat-<k>" and NORAD number 10000 + k.
inline orv::Satellite leo(std::mt19937_64& rng, int k, const Population& p = {}) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  auto in = [&](double lo, double hi) { return lo + (hi - lo) * u(rng); };
  const orv::KeplerianElements el(kEarthRadius + in(p.altitude_min, p.altitude_max), in(0.0, p.eccentricity_max),
                                  in(p.inclination_min, p.inclination_max), in(0.0, 360.0), in(0.0, 360.0),
                                  in(0.0, 360.0));
  const orv::KeplerianState state(utc(kStart - 0.5), el, orv::ReferenceFrame::TEME,
                                  orv::KeplerianType::MeanKozaiGP);
  orv::ForceProperties force;
  force.drag_coefficient = 2e-5 * orv::kBStarScale;  // B* 2e-5 per earth radius
  auto tle = orv::TLE::create("sat-" + std::to_string(k), 10000 + k, std::nullopt,
                              orv::Classification::Unclassified, "", state, force);
  if (!tle) throw std::runtime_error(tle.error());
  return orv::Satellite(std::move(*tle));
}

inline std::vector<orv::Satellite> random_leo(int n, std::uint64_t seed, const Population& p = {}) {
  std::mt19937_64 rng(seed);
  std::vector<orv::Satellite> out;
  for (int k = 0; k < n; ++k) out.push_back(leo(rng, k, p));
  return out;
}

// A constellation holding the satellites under their own ids.
inline orv::Constellation constellation_of(const std::vector<orv::Satellite>& satellites) {
  orv::Constellation c;
  for (const auto& s : satellites) c.add(s.id, s);
  return c;
}

}  // namespace const_test
