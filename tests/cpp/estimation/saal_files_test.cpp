// The B3 and sensor file wrappers: every card of the fixture read back field by field
// (values worked out by hand from the card columns), the presence rules of each
// observation type, sensor positions from the sensor store (ERFA's WGS-72 geodetic
// conversion as oracle), the sensor records and their location types, and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "saal/src/obs.h"
#include "saal/src/sensor.h"
#include "support.h"

namespace {

using saal::obs::ParsedB3;
using saal::sensor::ParsedSensor;
using std::nullopt;
using Opt = std::optional<double>;

// Loads the sensor and B3 fixtures into the libraries' stores and compares each parsed record with
// a table written by hand. kCards lists the fixture's cards in file order. expected_position maps
// each card's Position tag to the site the record should carry: a loaded sensor converted by the
// WGS-72 oracle, the card's own coordinates, or none. The SaalFiles fixture empties both stores
// before and after each test, because the stores keep every loaded file until cleared. Further
// tests cover sensor records, location types written to a scratch file, error texts and the
// saturating double-to-int conversion.
constexpr double kEpoch = 27089.5;  // 2024-03-01 12:00 UTC: day 061 of 2024

// Where a card's sensor position should come from: one of the loaded sensors 101, 102 or 105, the
// card itself (the type 8 and 9 rows), or nowhere.
enum class Position { Sensor101, Sensor102, Sensor105, Card, None };

// Expected fields of one card. A nullopt means the parsed field must be absent, which is not the
// same as being zero.
struct Card {
  int satellite, sensor, type;
  Opt elevation, azimuth, declination, right_ascension, range, range_rate;
  Opt elevation_rate, azimuth_rate, range_acceleration;
  std::optional<int> equinox;
  Position position;
};

// clang-format off
const std::vector<Card> kCards = {
    {11111, 101, 0, nullopt, nullopt, nullopt, nullopt, nullopt, 2.5, nullopt, nullopt, nullopt, nullopt, Position::Sensor101},
    {22222, 101, 1, 45.1234, 123.4567, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, Position::Sensor101},
    {33333, 102, 2, 30.0, 90.0, nullopt, nullopt, 1234.568, nullopt, nullopt, nullopt, nullopt, nullopt, Position::Sensor102},
    {44444, 101, 3, 60.0, 200.0, nullopt, nullopt, 1500.0, -1.23456, nullopt, nullopt, nullopt, nullopt, Position::Sensor101},
    {55555, 101, 4, 20.0, 300.0, nullopt, nullopt, 3000.0, 0.5, 0.05, -0.1, -0.0123, nullopt, Position::Sensor101},
    {55556, 102, 4, 20.0, 300.0, nullopt, nullopt, 3000.0, 0.5, 0.05, -0.1, -0.0123, nullopt, Position::Sensor102},
    // Right ascension in time units on the card: 06h30m00.0s = 97.5 deg.
    {66666, 101, 5, nullopt, nullopt, 20.5, 97.5, 10000.0, nullopt, nullopt, nullopt, nullopt, 2, Position::Sensor101},
    // Blank optional ranges (types 5, 8) stay absent rather than reading as 0 km.
    {66667, 101, 5, nullopt, nullopt, -10.0, 180.0, nullopt, nullopt, nullopt, nullopt, nullopt, 0, Position::Sensor101},
    {66668, 101, 5, nullopt, nullopt, 45.0, 45.0, nullopt, nullopt, nullopt, nullopt, nullopt, 1, Position::Sensor101},
    {66669, 101, 5, nullopt, nullopt, -5.0, 270.0, nullopt, nullopt, nullopt, nullopt, nullopt, 3, Position::Sensor101},
    {77777, 101, 6, nullopt, nullopt, nullopt, nullopt, 5000.0, nullopt, nullopt, nullopt, nullopt, nullopt, Position::Sensor101},
    {88881, 103, 8, 10.0, 45.0, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, Position::Card},
    {88882, 103, 9, nullopt, nullopt, 30.0, 30.0, 2000.0, nullopt, nullopt, nullopt, nullopt, 2, Position::Card},
    // Sensor not loaded; space-based sensor; sensor at the Earth's centre: no position.
    {99991, 999, 1, 45.1234, 123.4567, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, Position::None},
    {99992, 103, 1, 45.1234, 123.4567, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, Position::None},
    {99993, 104, 1, 45.1234, 123.4567, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, Position::None},
    // Sensor number loaded twice: the later block's site.
    {88888, 105, 2, 50.0, 10.0, nullopt, nullopt, 800.0, nullopt, nullopt, nullopt, nullopt, nullopt, Position::Sensor105},
};
// clang-format on

void expect_opt(const Opt& got, const Opt& want, const char* what) {
  // Presence must match first, and only then are values compared. The tolerance is 1e-9 relative
  // with a 1e-9 absolute floor: a value of 3000 allows about 3e-6, and a value of 0 allows 1e-9.
  SCOPED_TRACE(what);
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-9 * (1.0 + std::fabs(*want)));
  }
}

// Geodetic sites go through eraGd2gce, so the store's Earth-fixed position is checked against an
// independent conversion. Card returns the coordinates the fixture's type 8 and 9 cards carry.
std::optional<est_test::Vec3> expected_position(Position p) {
  switch (p) {
    case Position::Sensor101: return est_test::geodetic_to_efg(40.0, -105.0, 1.5);
    case Position::Sensor102: return est_test::geodetic_to_efg(-30.0, 20.0, 0.2);
    case Position::Sensor105: return est_test::geodetic_to_efg(12.0, 12.0, 0.1);
    case Position::Card: return est_test::Vec3{1000.0, -5000.0, 3500.0};
    case Position::None: return nullopt;
  }
  // Reached only if p holds a value outside the enumerators; it keeps every path returning.
  return nullopt;
}

class SaalFiles : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // Clearing both stores on each side of a test keeps one test's records, counts and keys out of
  // the next. The ASSERT fails the test if the sensor store cannot be cleared.
  static void clear() {
    saal::obs::clear();
    ASSERT_TRUE(saal::sensor::clear().ok());
  }
};

TEST_F(SaalFiles, EveryCardOfTheFixture) {
  // With the sensor store loaded, cards for loaded sensors get positions.
  // StoresHoldEveryLoadedFileUntilCleared checks the same cards without it.
  ASSERT_TRUE(saal::sensor::load_file(est_test::fixture("sensors.txt")).ok());
  ASSERT_TRUE(saal::obs::load_file(est_test::fixture("observations.b3")).ok());
  auto records = saal::obs::parse_all();
  ASSERT_TRUE(records.ok()) << records.error();
  // One record per card, in card order, so index i pairs each table row with its parsed record.
  ASSERT_EQ(records->size(), kCards.size());
  for (std::size_t i = 0; i < kCards.size(); ++i) {
    const Card& c = kCards[i];
    const ParsedB3& r = (*records)[i];
    SCOPED_TRACE(c.satellite);
    EXPECT_EQ(r.security_classification, "U");
    EXPECT_EQ(r.satellite_number, c.satellite);
    EXPECT_EQ(r.sensor_number, c.sensor);
    EXPECT_EQ(r.observation_type, c.type);
    EXPECT_NEAR(r.epoch, kEpoch, 1e-10);
    expect_opt(r.elevation, c.elevation, "elevation");
    expect_opt(r.azimuth, c.azimuth, "azimuth");
    expect_opt(r.declination, c.declination, "declination");
    expect_opt(r.right_ascension, c.right_ascension, "right ascension");
    expect_opt(r.range, c.range, "range");
    expect_opt(r.range_rate, c.range_rate, "range rate");
    expect_opt(r.elevation_rate, c.elevation_rate, "elevation rate");
    expect_opt(r.azimuth_rate, c.azimuth_rate, "azimuth rate");
    expect_opt(r.range_acceleration, c.range_acceleration, "range acceleration");
    EXPECT_EQ(r.equinox, c.equinox);
    // Every card of the fixture reads back zero for track indicator, astat, site tag and spadoc
    // tag.
    EXPECT_EQ(r.track_indicator, 0);
    EXPECT_EQ(r.astat, 0);
    EXPECT_EQ(r.site_tag, 0);
    EXPECT_EQ(r.spadoc_tag, 0);
    const auto want = expected_position(c.position);
    ASSERT_EQ(r.sensor_position.has_value(), want.has_value());
    if (want) {
      // Each Earth-fixed component must match to 1e-9 km.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR((*r.sensor_position)[k], (*want)[k], 1e-9) << k;
    }
  }
}

TEST_F(SaalFiles, StoresHoldEveryLoadedFileUntilCleared) {
  ASSERT_TRUE(saal::obs::load_file(est_test::fixture("observations.b3")).ok());
  // Loading the same file twice keeps both copies, so parse_all returns twice the table. Duplicate
  // cards are not merged.
  ASSERT_TRUE(saal::obs::load_file(est_test::fixture("observations.b3")).ok());
  auto twice = saal::obs::parse_all();
  ASSERT_TRUE(twice.ok());
  EXPECT_EQ(twice->size(), 2 * kCards.size());
  // Without the sensor file no card but those carrying a position has one.
  for (const ParsedB3& r : *twice)
    EXPECT_EQ(r.sensor_position.has_value(), r.observation_type == 8 || r.observation_type == 9);
  saal::obs::clear();
  // After clear, the library's own count reads zero, and parse_all succeeds with an empty list
  // rather than failing.
  EXPECT_EQ(est_test::stored_observations(), 0);
  auto none = saal::obs::parse_all();
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_F(SaalFiles, SensorsOfTheFixture) {
  ASSERT_TRUE(saal::sensor::load_file(est_test::fixture("sensors.txt")).ok());
  auto sensors = saal::sensor::parse_all();
  ASSERT_TRUE(sensors.ok()) << sensors.error();
  // The records are indexed in load order of the fixture's sensor blocks.
  ASSERT_EQ(sensors->size(), 6u);

  const ParsedSensor& full = (*sensors)[0];
  EXPECT_EQ(full.number, 101);
  EXPECT_EQ(full.description, "FULL SIGMA RADAR");
  EXPECT_EQ(full.latitude, 40.0);
  EXPECT_EQ(full.longitude, -105.0);
  EXPECT_EQ(full.altitude, 1.5);
  EXPECT_EQ(full.value_110, 0.003);
  EXPECT_EQ(full.value_111, 0.004);
  EXPECT_EQ(full.value_112, 0.02);
  EXPECT_EQ(full.value_113, 0.001);
  EXPECT_EQ(full.value_114, 0.0003);
  EXPECT_EQ(full.value_115, 0.0004);
  EXPECT_EQ(full.value_3, nullopt);  // no range limits, no minimum elevation: all 0
  EXPECT_EQ(full.value_4, nullopt);
  EXPECT_EQ(full.value_5, nullopt);
  EXPECT_EQ(full.value_14, 0.0);  // the default sector: every azimuth
  EXPECT_EQ(full.value_15, 360.0);
  EXPECT_TRUE(full.position_6_is_zero);  // radar: not optical, ranging
  EXPECT_TRUE(full.position_7_is_one);

  const ParsedSensor& bare = (*sensors)[1];
  EXPECT_EQ(bare.number, 102);
  EXPECT_EQ(bare.description, nullopt);  // blank description columns
  // A sensor with blank sigma columns yields absent values rather than zeros.
  for (const Opt& sigma : {bare.value_110, bare.value_111, bare.value_112, bare.value_113,
                           bare.value_114, bare.value_115})
    EXPECT_EQ(sigma, nullopt);

  const ParsedSensor& space = (*sensors)[2];
  EXPECT_EQ(space.number, 103);
  EXPECT_EQ(space.latitude, nullopt);  // location type 4
  EXPECT_FALSE(space.position_6_is_zero);  // optical, no ranging
  EXPECT_FALSE(space.position_7_is_one);

  const ParsedSensor& centre = (*sensors)[3];
  EXPECT_EQ(centre.number, 104);
  EXPECT_EQ(centre.latitude, nullopt);  // Earth-fixed origin: no geodetic location
  EXPECT_EQ(centre.longitude, nullopt);
  EXPECT_EQ(centre.altitude, nullopt);

  EXPECT_EQ((*sensors)[4].description, "FIRST OF TWO");  // both kept, in load order
  EXPECT_EQ((*sensors)[5].description, "SECOND OF TWO");
  // Keys grow in load order here, so the later block of the two gets the larger key.
  EXPECT_LT((*sensors)[4].key, (*sensors)[5].key);
}

// Location types 1 (EFG) and 2 (ECR) give the geodetic position of their X, Y, Z; type 3
// gives its values as they stand. Range limits and minimum elevation are kept when non-zero.
TEST_F(SaalFiles, LocationTypesAndLimits) {
  const est_test::Vec3 efg{3724.5110, -43.5553, 5160.5793};
  // The scratch file declares three sensors, with efg, ecr and llh location lines. Sensor 201 also
  // sets range limits, a minimum elevation and an azimuth sector, and sensor 203 has a name 24
  // characters long.
  const std::string path = est_test::write_file(
      "locations.txt",
      "sensor 201\n efg 3724.5110 -43.5553 5160.5793\n range 200 13000\n elevation 3\n"
      " azimuth 110 250\n"
      "sensor 202\n ecr 3724.5110 -43.5553 5160.5793\n"
      "sensor 203\n llh 89.5 359.5 -0.25\n name   " + std::string(24, 'N') + "\n");
  ASSERT_TRUE(saal::sensor::load_file(path).ok());
  auto sensors = saal::sensor::parse_all();
  ASSERT_TRUE(sensors.ok()) << sensors.error();
  ASSERT_EQ(sensors->size(), 3u);
  // The EFG and ECR sensors share one X, Y, Z, so both must match the oracle's inverse conversion
  // of that point.
  const est_test::Vec3 lla = est_test::efg_to_geodetic(efg);
  for (int i : {0, 1}) {
    const ParsedSensor& s = (*sensors)[i];
    SCOPED_TRACE(s.number);
    ASSERT_TRUE(s.latitude && s.longitude && s.altitude);
    EXPECT_NEAR(*s.latitude, lla[0], 1e-9);
    EXPECT_NEAR(*s.longitude, lla[1], 1e-9);
    EXPECT_NEAR(*s.altitude, lla[2], 1e-9);
  }
  EXPECT_EQ((*sensors)[0].value_3, 200.0);
  EXPECT_EQ((*sensors)[0].value_4, 13000.0);
  EXPECT_EQ((*sensors)[0].value_5, 3.0);
  EXPECT_EQ((*sensors)[0].value_14, 110.0);
  EXPECT_EQ((*sensors)[0].value_15, 250.0);
  // The llh sensor keeps its values as written: longitude 359.5 is not wrapped, and the negative
  // altitude stays.
  EXPECT_EQ((*sensors)[2].latitude, 89.5);
  EXPECT_EQ((*sensors)[2].longitude, 359.5);
  EXPECT_EQ((*sensors)[2].altitude, -0.25);
  EXPECT_EQ((*sensors)[2].description, std::string(24, 'N'));  // the longest name, whole
}

TEST_F(SaalFiles, Failures) {
  // A missing B3 file must give this exact message ending in the path. The sensor loader's message
  // need only contain the quoted path.
  const std::string missing_b3 = est_test::missing_path("none.b3");
  auto b3 = saal::obs::load_file(missing_b3);
  ASSERT_FALSE(b3.ok());
  EXPECT_EQ(b3.error(), "Error loading B3 file: " + missing_b3);

  const std::string missing_sensors = est_test::missing_path("none.txt");
  auto sensors = saal::sensor::load_file(missing_sensors);
  ASSERT_FALSE(sensors.ok());
  EXPECT_NE(sensors.error().find("'" + missing_sensors + "'"), std::string::npos) << sensors.error();

  // Keys the stores never handed out.
  auto record = saal::obs::parse_key(987654321);
  ASSERT_FALSE(record.ok());
  EXPECT_FALSE(record.error().empty());
  EXPECT_FALSE(saal::sensor::get_arrays(987654321).ok());
  EXPECT_FALSE(saal::sensor::get_lla(987654321).ok());
  EXPECT_FALSE(ParsedSensor::from_key(987654321).ok());
}

TEST(SaturatingConversion, Table) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  // Conversion truncates toward zero and clamps beyond the int range: 2.9 gives 2, -2.9 gives -2,
  // 1e12 gives INT_MAX, NaN gives 0 and +infinity gives INT_MAX.
  const struct {
    double in;
    int out;
  } cases[] = {{2.0, 2},       {2.9, 2},       {-2.9, -2},     {1e12, kMax},   {-1e12, kMin},
               {2147483647.0, kMax}, {-2147483648.0, kMin}, {std::nan(""), 0},
               {std::numeric_limits<double>::infinity(), kMax}, {-0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(saal::to_i32_saturating(c.in), c.out) << c.in;
}

}  // namespace
