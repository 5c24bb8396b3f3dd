// OrbitPlotData: parallel columns of plot samples. The date-time texts are checked against
// ERFA's eraD2dtf (uniform 86400-second days, three decimals, rounding carried into the
// minute, hour, day, month and year).
#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "src/elements/orbit_plot_data.h"

namespace {

using orv::Epoch;
using orv::OrbitPlotData;
using orv::OrbitPlotState;
using orv::TimeSystem;

constexpr double kDs50Jd = 2433281.5;

// Expected epoch text. eraD2dtf with the "TAI" scale treats every day as 86400 s and rounds to
// three decimals, carrying into the larger units. hmsf[3] holds the milliseconds.
std::string erfa_iso(double ds50) {
  int y = 0, mo = 0, d = 0, hmsf[4] = {0, 0, 0, 0};
  EXPECT_EQ(eraD2dtf("TAI", 3, kDs50Jd, ds50, &y, &mo, &d, hmsf), 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", y, mo, d, hmsf[0], hmsf[1], hmsf[2], hmsf[3]);
  return buf;
}

// The ten numeric fields get base + 1 through base + 10 in column order. For example, sample k = 2
// puts 208 in the radius field (base 200, eighth column).
OrbitPlotState sample(double ds50, double base, TimeSystem ts = TimeSystem::UTC) {
  OrbitPlotState s;
  s.epoch = Epoch(ds50, ts);
  s.latitude = base + 1;
  s.longitude = base + 2;
  s.altitude = base + 3;
  s.semi_major_axis = base + 4;
  s.eccentricity = base + 5;
  s.inclination = base + 6;
  s.raan = base + 7;
  s.radius = base + 8;
  s.apogee_radius = base + 9;
  s.perigee_radius = base + 10;
  return s;
}

TEST(OrbitPlotData, ColumnsGrowTogetherInSampleOrder) {
  OrbitPlotData data("SAT-7");
  EXPECT_EQ(data.satellite_id(), "SAT-7");
  EXPECT_EQ(data.size(), 0u);
  EXPECT_TRUE(data.epochs().empty() && data.latitudes().empty() && data.perigee_radii().empty());
  const int n = 5;
  for (int k = 0; k < n; ++k) data.add_state(sample(20000.0 + k, 100.0 * k));
  // This order must match the field order in sample, because the expected value of column c in row
  // k is 100k + c + 1.
  const std::vector<double>* columns[] = {&data.latitudes(),    &data.longitudes(),      &data.altitudes(),
                                          &data.semi_major_axes(), &data.eccentricities(), &data.inclinations(),
                                          &data.raans(),        &data.radii(),           &data.apogee_radii(),
                                          &data.perigee_radii()};
  ASSERT_EQ(data.epochs().size(), static_cast<std::size_t>(n));
  for (std::size_t c = 0; c < std::size(columns); ++c) {
    ASSERT_EQ(columns[c]->size(), static_cast<std::size_t>(n)) << c;
    for (int k = 0; k < n; ++k) EXPECT_EQ((*columns[c])[k], 100.0 * k + static_cast<double>(c + 1)) << c << " " << k;
  }
  // Epoch k is day 20000 + k, so each text should fall at midnight.
  for (int k = 0; k < n; ++k) EXPECT_EQ(data.epochs()[k], erfa_iso(20000.0 + k));
}

TEST(OrbitPlotData, EpochTextsMatchErfaWithCarry) {
  // One millisecond expressed in days.
  const double ms = 0.001 / 86400.0;
  const double cases[] = {
      1.0,                                 // 1950-01-01T00:00:00.000
      7.5 / 86400.0 + 20000.0,             // 07.500 seconds
      20000.5 + 59.9996 / 86400.0,         // rounds to 60.000: carries into the minute
      20000.0 + (3600.0 * 23 + 59 * 60 + 59.9997) / 86400.0,  // carries into the next day
      18263.0 - 0.0003 / 86400.0,          // 1999-12-31T23:59:59.9997: carries into the year
      18263.0 + 59 * ms,                   // 2000-01-01T00:00:00.059
      21974.25 + 12345.6786 / 86400.0,     // rounds up to .679
      18322.999999999,                     // end of the leap day 2000-02-29: carries into March
      36524.0 + 0.123456,                  // late 2049
  };
  OrbitPlotData data("x");
  for (double d : cases) data.add_state(sample(d, 0.0));
  // Each case must match ERFA exactly, including the carries. For example, 59.9996 s rounds to
  // 60.000, which becomes 00.000 of the next minute.
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(data.epochs()[i], erfa_iso(cases[i])) << i;
  // a second of 59.9996 never prints as 60.000
  for (const auto& text : data.epochs()) EXPECT_EQ(text.find(":60."), std::string::npos) << text;
}

// The same day count under four time systems must give four identical texts, each equal to the TAI
// epoch's to_iso.
TEST(OrbitPlotData, TimeSystemIsNotConsulted) {
  OrbitPlotData data("x");
  for (TimeSystem ts : {TimeSystem::UTC, TimeSystem::TAI, TimeSystem::UT1, TimeSystem::TT})
    data.add_state(sample(21500.123456789, 0.0, ts));
  for (const auto& text : data.epochs()) EXPECT_EQ(text, data.epochs()[0]);
  EXPECT_EQ(data.epochs()[0], Epoch(21500.123456789, TimeSystem::TAI).to_iso());
}

}  // namespace
