// Observation::from_saal_files: every card type of the fixture turned into an observation
// and checked against independent conversions (ERFA: WGS-72 geodetic positions, IAU 1982
// sidereal time, eraAe2hd for azimuth/elevation, IAU 1976/1980 precession-nutation and
// FK4 -> FK5 for the mean-equinox directions); the noise rules of the sensor file; the
// records skipped and logged; and the failures, after which both stores are empty.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "saal/src/obs.h"
#include "saal/src/sensor.h"
#include "src/estimation/observation/observation.h"
#include "support.h"

namespace {

using est_test::RaDec;
using orv::Observation;
using std::nullopt;
using Opt = std::optional<double>;

// Every card in the fixture carries this epoch, and each observation's days_since_1950 is compared
// to it within 1e-10.
constexpr double kEpoch = 27089.5;  // 2024-03-01 12:00 UTC
// Position carried on the cards of sensor 103; those observations use it as the observer instead
// of a site from the sensor file.
const est_test::Vec3 kCardPosition{1000.0, -5000.0, 3500.0};

// Combined sigmas of sensor 101: sqrt(0.003^2 + 0.004^2), sqrt(0.0003^2 + 0.0004^2).
constexpr double kAngular101 = 0.005;
// Both sigma pairs form 3-4-5 triangles, so their roots are exact decimals and the 1e-15 noise
// tolerances hold.
constexpr double kAngularRate101 = 0.0005;
constexpr double kAngular103 = 0.0014142135623730952;  // sqrt(2) * 0.001
// Noise used when the sensor gives no angular sigma, for every right-ascension/declination card,
// and as the rate noise of 55556.
constexpr double kDefault = 0.002;

// Geodetic latitude and longitude in degrees with altitude; efg() turns it into the Earth-fixed
// position the observer is expected at.
struct Site {
  double lat, lon, alt;
};
const Site k101{40.0, -105.0, 1.5};
const Site k102{-30.0, 20.0, 0.2};
const Site k105{12.0, 12.0, 0.1};

// One row per expected satellite: a nullopt noise or value means the observation must not carry
// it; angles and rates are functions, so the reference conversions run only when the row is
// checked.
struct Expected {
  std::string satellite;
  std::string sensor_id;
  std::optional<std::string> sensor_name;
  double angular_noise;
  Opt range_noise, range_rate_noise, angular_rate_noise;
  std::function<RaDec()> angles;  // TEME right ascension and declination
  double angle_tolerance;         // deg
  // With angle_tolerance 0 and fixed(0, 0), range-only and range-rate-only cards must hold a
  // direction of exactly 0, 0.
  Opt range, range_rate;
  std::function<std::optional<RaDec>()> rates;
  est_test::Vec3 observer_efg;
};

est_test::Vec3 efg(const Site& s) { return est_test::geodetic_to_efg(s.lat, s.lon, s.alt); }

// Captures everything by value, so the returned function stays usable after the arguments are
// gone; it converts the horizon angles at the site and epoch to TEME right ascension and
// declination.
std::function<RaDec()> az_el(double az, double el, const Site& s) {
  return [=] { return est_test::az_el_to_teme(az, el, s.lat, s.lon, kEpoch); };
}

// Space-based cards have no sensor site, so the card position is turned back into latitude and
// longitude to set up the horizon frame there.
std::function<RaDec()> az_el_at_card_position(double az, double el) {
  return [=] {
    const est_test::Vec3 lla = est_test::efg_to_geodetic(kCardPosition);
    return est_test::az_el_to_teme(az, el, lla[0], lla[1], kEpoch);
  };
}

std::function<RaDec()> fixed(double ra, double dec) {
  return [=] { return RaDec{ra, dec}; };
}

// An empty result means both right-ascension and declination rates must be absent.
std::function<std::optional<RaDec>()> no_rates() {
  return [] { return std::optional<RaDec>{}; };
}

// The rate conversion takes the site latitude but neither longitude nor epoch.
std::function<std::optional<RaDec>()> horizon_rates(double az, double el, double az_rate, double el_rate,
                                                     const Site& s) {
  return [=] { return std::optional<RaDec>{est_test::az_el_rates_to_teme(az, el, az_rate, el_rate, s.lat)}; };
}

// Direction checks: 1e-9 deg where the same geometry is computed twice; the precession-
// nutation paths agree with ERFA to the rounding of a chain of rotations.
constexpr double kGeometry = 1e-9;
constexpr double kPrecession = 1e-8;

// clang-format off
const std::vector<Expected> kExpected = {
    // Range rate only: no direction, range rate with the sensor's sigma.
    {"11111", "101", "FULL SIGMA RADAR", kDefault, nullopt, 0.001, nullopt, fixed(0.0, 0.0), 0.0,
     nullopt, 2.5, no_rates(), efg(k101)},
    {"22222", "101", "FULL SIGMA RADAR", kAngular101, nullopt, nullopt, nullopt, az_el(123.4567, 45.1234, k101),
     kGeometry, nullopt, nullopt, no_rates(), efg(k101)},
    // Sensor 102 has no sigma: default angular noise, the range dropped.
    {"33333", "102", nullopt, kDefault, nullopt, nullopt, nullopt, az_el(90.0, 30.0, k102), kGeometry,
     nullopt, nullopt, no_rates(), efg(k102)},
    {"44444", "101", "FULL SIGMA RADAR", kAngular101, 0.02, 0.001, nullopt, az_el(200.0, 60.0, k101), kGeometry,
     1500.0, -1.23456, no_rates(), efg(k101)},
    {"55555", "101", "FULL SIGMA RADAR", kAngular101, 0.02, 0.001, kAngularRate101, az_el(300.0, 20.0, k101),
     kGeometry, 3000.0, 0.5, horizon_rates(300.0, 20.0, -0.1, 0.05, k101), efg(k101)},
    // Both rates but no rate sigmas: the rates kept with the default rate noise.
    {"55556", "102", nullopt, kDefault, nullopt, nullopt, kDefault, az_el(300.0, 20.0, k102), kGeometry,
     nullopt, nullopt, horizon_rates(300.0, 20.0, -0.1, 0.05, k102), efg(k102)},
    // Right ascension and declination: angular noise 0.002 whatever the sensor's sigmas.
    {"66666", "101", "FULL SIGMA RADAR", kDefault, 0.02, nullopt, nullopt,
     [] { return est_test::j2000_to_teme(97.5, 20.5, kEpoch); }, kPrecession, 10000.0, nullopt, no_rates(), efg(k101)},
    {"66668", "101", "FULL SIGMA RADAR", kDefault, nullopt, nullopt, nullopt,
     [] { return est_test::mean_of_year_to_teme(45.0, 45.0, kEpoch, 2024); }, kPrecession, nullopt, nullopt,
     no_rates(), efg(k101)},
    {"66669", "101", "FULL SIGMA RADAR", kDefault, nullopt, nullopt, nullopt,
     [] { return est_test::b1950_to_teme(270.0, -5.0, kEpoch); }, kPrecession, nullopt, nullopt, no_rates(),
     efg(k101)},
    // Range only.
    {"77777", "101", "FULL SIGMA RADAR", kDefault, 0.02, nullopt, nullopt, fixed(0.0, 0.0), 0.0, 5000.0, nullopt,
     no_rates(), efg(k101)},
    // The card's own sensor position (a space-based sensor of the file).
    {"88881", "103", "ORBITING TELESCOPE", kAngular103, nullopt, nullopt, nullopt,
     az_el_at_card_position(45.0, 10.0), kGeometry, nullopt, nullopt, no_rates(), kCardPosition},
    {"88882", "103", "ORBITING TELESCOPE", kDefault, 0.05, nullopt, nullopt,
     [] { return est_test::j2000_to_teme(30.0, 30.0, kEpoch); }, kPrecession, 2000.0, nullopt, no_rates(),
     kCardPosition},
    // Sensor number 105 twice in the file: the later block's sigma and site.
    {"88888", "105", "SECOND OF TWO", kDefault, 0.07, nullopt, nullopt, az_el(10.0, 50.0, k105), kGeometry, 800.0,
     nullopt, no_rates(), efg(k105)},
};
// clang-format on

void expect_opt(const Opt& got, const Opt& want, double tolerance, const char* what) {
  SCOPED_TRACE(what);
  // ASSERT returns from expect_opt only, so a presence mismatch skips the value comparison while
  // the caller goes on checking the other fields.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_NEAR(*got, *want, tolerance);
  }
}

// SetUp starts log capture, which SkippedCardsAndLogRecords reads; TearDown clears both stores so
// data one test loaded cannot reach the next.
class Intake : public ::testing::Test {
 protected:
  void SetUp() override { est_test::start_capture(); }
  void TearDown() override {
    saal::obs::clear();
    (void)saal::sensor::clear();
  }
  // Reads the whole fixture on every call and returns a copy of the first matching observation; a
  // missing satellite throws, and gtest reports the test as failed.
  static Observation read_fixture_observation(const std::string& satellite) {
    auto all = Observation::from_saal_files(est_test::fixture("sensors.txt"), est_test::fixture("observations.b3"));
    for (auto& o : *all)
      if (o.observed_satellite_id() == satellite) return o;
    throw std::runtime_error("no observation of " + satellite);
  }
};

TEST_F(Intake, EveryCardTypeAgainstIndependentConversions) {
  auto observations =
      Observation::from_saal_files(est_test::fixture("sensors.txt"), est_test::fixture("observations.b3"));
  ASSERT_TRUE(observations.ok()) << observations.error();
  // Both stores are empty after a successful intake, so the intake removes what it loaded.
  EXPECT_EQ(est_test::stored_observations(), 0);
  EXPECT_EQ(est_test::stored_sensors(), 0);

  // Pointers into observations, valid while that result lives and is not changed.
  std::map<std::string, const Observation*> by_satellite;
  std::vector<std::string> order;
  for (const Observation& o : *observations) {
    ASSERT_TRUE(o.observed_satellite_id().has_value());
    // A duplicate satellite would overwrite the map entry, but order keeps every card, so the
    // order comparison would catch it.
    by_satellite[*o.observed_satellite_id()] = &o;
    order.push_back(*o.observed_satellite_id());
  }
  // Card order; the three cards without a usable sensor, and the "of date" card checked
  // separately below, are the only ones missing from the table.
  const std::vector<std::string> want_order = {"11111", "22222", "33333", "44444", "55555", "55556", "66666",
                                               "66667", "66668", "66669", "77777", "88881", "88882", "88888"};
  // Fourteen entries: the thirteen table rows plus 66667.
  EXPECT_EQ(order, want_order);

  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.satellite);
    // ASSERT here ends the whole test, not only this row.
    ASSERT_TRUE(by_satellite.count(e.satellite));
    const Observation& o = *by_satellite[e.satellite];
    EXPECT_EQ(o.sensor().id, e.sensor_id);
    EXPECT_EQ(o.sensor().name, e.sensor_name);
    EXPECT_NEAR(o.sensor().angular_noise, e.angular_noise, 1e-15);
    expect_opt(o.sensor().range_noise, e.range_noise, 1e-15, "range noise");
    expect_opt(o.sensor().range_rate_noise, e.range_rate_noise, 1e-15, "range-rate noise");
    expect_opt(o.sensor().angular_rate_noise, e.angular_rate_noise, 1e-15, "angular-rate noise");

    EXPECT_EQ(o.epoch().time_system, orv::TimeSystem::UTC);
    EXPECT_NEAR(o.epoch().days_since_1950, kEpoch, 1e-10);

    const auto& m = o.observed_teme_topocentric();
    const RaDec want = e.angles();
    // angle_diff compares right ascension across the 0/360 wrap, so values such as 359.9999 and
    // 0.0001 count as close.
    EXPECT_NEAR(est_test::angle_diff(m.right_ascension(), want.ra), 0.0, e.angle_tolerance);
    EXPECT_NEAR(m.declination(), want.dec, e.angle_tolerance);
    const orv::CartesianVector u = orv::unit_direction(m.right_ascension(), m.declination());
    // The stored direction must be built from the stored angles bit for bit; x and z are compared.
    EXPECT_EQ(m.observed_direction().x, u.x);
    EXPECT_EQ(m.observed_direction().z, u.z);
    expect_opt(m.range, e.range, 1e-9, "range");
    expect_opt(m.range_rate, e.range_rate, 1e-12, "range rate");
    const auto rates = e.rates();
    // Rows without rates require both rate fields to be absent; rows with rates compare each
    // within 1e-9.
    expect_opt(m.right_ascension_rate, rates ? Opt(rates->ra) : nullopt, 1e-9, "right-ascension rate");
    expect_opt(m.declination_rate, rates ? Opt(rates->dec) : nullopt, 1e-9, "declination rate");

    // The observer stands where the sensor (or the card) puts it, turned into TEME.
    const est_test::Vec3 teme = est_test::efg_to_teme(e.observer_efg, kEpoch);
    EXPECT_NEAR(o.observer_teme_position().x, teme[0], 1e-7);
    EXPECT_NEAR(o.observer_teme_position().y, teme[1], 1e-7);
    EXPECT_NEAR(o.observer_teme_position().z, teme[2], 1e-7);
    const est_test::Vec3 lla = est_test::efg_to_geodetic(e.observer_efg);
    EXPECT_NEAR(o.observer_latitude(), lla[0], 1e-8);
    EXPECT_NEAR(o.observer_longitude(), lla[1], 1e-8);
    EXPECT_NEAR(o.observer_altitude(), lla[2], 1e-8);
  }

  // The "of date" card (equinox code 0) goes through the libraries' epoch-to-epoch
  // rotation; it keeps the default angular noise and its blank range stays absent.
  const Observation& of_date = *by_satellite["66667"];
  // Exact equality holds because the default noise is stored unchanged.
  EXPECT_EQ(of_date.sensor().angular_noise, kDefault);
  EXPECT_FALSE(of_date.observed_teme_topocentric().range.has_value());
  // Checked only to half a degree, because no reference conversion is computed for this card.
  EXPECT_NEAR(of_date.observed_teme_topocentric().declination(), -10.0, 0.5);
}

// Weights are 1/sigma² for each present value; for example, 11111 has no measured direction yet
// still gives two angular weights of 1/0.002² = 250000, then 1/0.001² = 1e6 for its range rate.
TEST_F(Intake, MeasurementVectorsFollowTheSensorFile) {
  const struct {
    const char* satellite;
    std::vector<double> weights;
  } cases[] = {
      {"11111", {1 / (kDefault * kDefault), 1 / (kDefault * kDefault), 1 / (0.001 * 0.001)}},
      {"33333", {1 / (kDefault * kDefault), 1 / (kDefault * kDefault)}},
      {"55555",
       {1 / (kAngular101 * kAngular101), 1 / (kAngular101 * kAngular101), 1 / (0.02 * 0.02), 1 / (0.001 * 0.001),
        1 / (kAngularRate101 * kAngularRate101), 1 / (kAngularRate101 * kAngularRate101)}},
      {"55556",
       {1 / (kDefault * kDefault), 1 / (kDefault * kDefault), 1 / (kDefault * kDefault), 1 / (kDefault * kDefault)}},
      {"77777", {1 / (kDefault * kDefault), 1 / (kDefault * kDefault), 1 / (0.02 * 0.02)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.satellite);
    const Observation o = read_fixture_observation(c.satellite);
    const auto mw = o.get_measurement_and_weight_vector();
    ASSERT_EQ(mw.weights.size(), c.weights.size());
    for (std::size_t i = 0; i < c.weights.size(); ++i)
      EXPECT_NEAR(mw.weights[i], c.weights[i], 1e-9 * c.weights[i]) << i;
  }
}

TEST_F(Intake, SkippedCardsAndLogRecords) {
  auto observations =
      Observation::from_saal_files(est_test::fixture("sensors.txt"), est_test::fixture("observations.b3"));
  ASSERT_TRUE(observations.ok()) << observations.error();
  const auto records = est_test::captured();
  std::vector<std::string> warnings, processing, sets_of_55555;
  bool in_55555 = false;
  for (const auto& r : records) {
    // Only records from the observation module count, so messages from the loaders or other
    // modules do not disturb the lists.
    if (r.target != "orvantis::estimation::observation") continue;
    if (r.level == orv::log::Level::Warn) warnings.push_back(r.message);
    // rfind with position 0 tests for a prefix.
    if (r.message.rfind("Processing", 0) == 0) {
      processing.push_back(r.message);
      // Debug records that follow the fifth Processing message belong to 55555, the fifth card in
      // want_order, until the next Processing message turns the flag off.
      in_55555 = processing.size() == 5;  // the fifth usable card
    } else if (in_55555 && r.level == orv::log::Level::Debug) {
      sets_of_55555.push_back(r.message);
    }
  }
  // One warning per skipped card, in card order.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Skipping observation from tracked sensor 999",
                                                "Skipping observation from sensor 103 with missing position",
                                                "Skipping observation from sensor 104 with missing position"}));
  // One Processing message for each of the fourteen observations returned.
  ASSERT_EQ(processing.size(), 14u);
  EXPECT_EQ(processing[0], "Processing type 0 observation from sensor 101");
  EXPECT_EQ(processing[4], "Processing type 4 observation from sensor 101");

  const Observation* o = nullptr;
  for (const auto& x : *observations)
    if (x.observed_satellite_id() == "55555") o = &x;
  ASSERT_NE(o, nullptr);
  const auto& m = o->observed_teme_topocentric();
  char ra[64], dec[64];
  // Formatted to six decimals to match the text of the log messages.
  std::snprintf(ra, sizeof ra, "%.6f", m.right_ascension());
  std::snprintf(dec, sizeof dec, "%.6f", m.declination());
  ASSERT_EQ(sets_of_55555.size(), 6u);
  // 0.005000 is kAngular101 printed to six decimals.
  EXPECT_EQ(sets_of_55555[0], std::string("Set right ascension to ") + ra + " ± 0.005000 deg");
  EXPECT_EQ(sets_of_55555[1], std::string("Set declination to ") + dec + " ± 0.005000 deg");
  EXPECT_EQ(sets_of_55555[2], "Set range to 3000.000 ± 0.020 km");
  EXPECT_EQ(sets_of_55555[3], "Set range rate to 0.500 ± 0.001 km/s");
  // The rate messages print an optional as Some(...); only the sign of the rate and the sigma
  // suffix are checked, not its digits.
  EXPECT_EQ(sets_of_55555[4].rfind("Set right ascension rate to Some(0.", 0), 0u) << sets_of_55555[4];
  EXPECT_NE(sets_of_55555[4].find(") ± 0.001 deg/s"), std::string::npos) << sets_of_55555[4];
  EXPECT_EQ(sets_of_55555[5].rfind("Set declination rate to Some(-0.", 0), 0u) << sets_of_55555[5];
}

// A card whose position fields are zero; the intake refuses it with the zero-vector message in the
// table below.
std::string card_with_zero_position() {
  return "U8888110324061120000000100000 0450000         +00000000+00000000+00000000 8\n";
}

TEST_F(Intake, FailuresLeaveBothStoresEmpty) {
  const std::string sensors = est_test::fixture("sensors.txt");
  const std::string b3 = est_test::fixture("observations.b3");
  const std::string missing_sensors = est_test::missing_path("sensors.txt");
  const std::string missing_b3 = est_test::missing_path("obs.b3");
  const std::string truncated = est_test::fixture("truncated.b3");
  const std::string letters = est_test::fixture("letters.b3");
  const std::string bad_sensors = est_test::fixture("bad_sensors.txt");
  const std::string zero = est_test::write_file("zero.b3", card_with_zero_position());
  const struct {
    const char* what;
    std::string sensor_file, b3_file;
    std::string error;  // exact text, or a part of it when `part`
    bool part;
  } cases[] = {
      {"missing sensor file", missing_sensors, b3, "cannot open sensor file '" + missing_sensors + "'", true},
      {"sensor file with letters in a number", bad_sensors, b3, "'abc' is not a number", true},
      {"missing B3 file", sensors, missing_b3, "Error loading B3 file: " + missing_b3, false},
      {"truncated card", sensors, truncated, "Error loading B3 file: " + truncated, false},
      {"letters in numeric columns", sensors, letters, "Error loading B3 file: " + letters, false},
      {"card position at the Earth's centre", sensors, zero, "Input EFG position is zero vector.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Whatever the stores held before is gone afterwards too.
    ASSERT_TRUE(saal::sensor::load_file(sensors).ok());
    ASSERT_TRUE(saal::obs::load_file(b3).ok());
    auto result = Observation::from_saal_files(c.sensor_file, c.b3_file);
    ASSERT_FALSE(result.ok());
    if (c.part) {
      // Sensor-file errors are matched by part of their text; B3 errors must match exactly, path
      // included.
      EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    } else {
      EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_EQ(est_test::stored_observations(), 0);
    EXPECT_EQ(est_test::stored_sensors(), 0);
  }
}

TEST_F(Intake, RepeatedCallsGiveTheSameObservations) {
  const std::string sensors = est_test::fixture("sensors.txt");
  const std::string b3 = est_test::fixture("observations.b3");
  auto first = Observation::from_saal_files(sensors, b3);
  ASSERT_TRUE(first.ok());
  // A failed intake between the two calls must leave nothing behind that changes the second
  // result.
  ASSERT_FALSE(Observation::from_saal_files(sensors, est_test::fixture("letters.b3")).ok());
  auto second = Observation::from_saal_files(sensors, b3);
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(first->size(), second->size());
  for (std::size_t i = 0; i < first->size(); ++i) {
    const Observation& a = (*first)[i];
    const Observation& b = (*second)[i];
    // Ids are 36 characters long and differ between calls for the same card, so a fresh one is
    // made on each intake.
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(a.id().size(), 36u);
    EXPECT_EQ(a.observed_satellite_id(), b.observed_satellite_id());
    // Exact equality: the same cards must convert to the same bits every time.
    EXPECT_EQ(a.observed_teme_topocentric().right_ascension(), b.observed_teme_topocentric().right_ascension());
    EXPECT_EQ(a.observed_teme_topocentric().declination(), b.observed_teme_topocentric().declination());
    EXPECT_EQ(a.observer_teme_position().x, b.observer_teme_position().x);
  }
}

// The stores are shared by the whole process: intakes from several threads at once must
// each read exactly their own files.
TEST_F(Intake, ConcurrentIntakes) {
  const std::string sensors = est_test::fixture("sensors.txt");
  const std::string b3 = est_test::fixture("observations.b3");
  // A single card, so each successful call on this file gives exactly one observation.
  const std::string other = est_test::write_file("one.b3", "U2222210124061120000000451234 1234567                                     1\n");
  // Each thread writes only its own slot, and the results are read only after join.
  std::vector<std::size_t> counts(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 10; ++k) {
        auto r = Observation::from_saal_files(sensors, t % 2 ? other : b3);
        // A failed call adds 1000, so no failure can be hidden inside an expected total.
        counts[t] += r.ok() ? r->size() : 1000;
      }
    });
  }
  for (auto& th : threads) th.join();
  // Even threads read the full fixture, 10 calls × 14 = 140; odd threads read the one-card file,
  // 10 × 1 = 10.
  for (std::size_t t = 0; t < counts.size(); ++t) EXPECT_EQ(counts[t], t % 2 ? 10u : 140u) << t;
  // The stores are empty once all threads are done, so no intake left the other threads' data
  // behind.
  EXPECT_EQ(est_test::stored_observations(), 0);
  EXPECT_EQ(est_test::stored_sensors(), 0);
}

TEST_F(Intake, EmptyFilesGiveNoObservations) {
  const std::string empty_b3 = est_test::write_file("empty.b3", "");
  auto none = Observation::from_saal_files(est_test::fixture("sensors.txt"), empty_b3);
  ASSERT_TRUE(none.ok()) << none.error();
  // An empty B3 file is not an error; it yields an empty list.
  EXPECT_TRUE(none->empty());
  // No sensors: every card is skipped as coming from an unknown sensor.
  const std::string empty_sensors = est_test::write_file("empty.txt", "# nothing\n");
  auto skipped = Observation::from_saal_files(empty_sensors, est_test::fixture("observations.b3"));
  ASSERT_TRUE(skipped.ok()) << skipped.error();
  EXPECT_TRUE(skipped->empty());
}

}  // namespace
