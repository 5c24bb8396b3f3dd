// Horizon accesses: a LEO satellite seen from a ground site against astropy, and the edge
// cases on constructed elevation profiles (the satellite placed at a prescribed azimuth,
// elevation and range from the site at every grid epoch).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "saal/src/astro.h"
#include "src/elements/horizon_state.h"
#include "src/events/horizon_access_search.h"
#include "src/lib/log.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::kDay;
using ephem_test::kDeg;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::HorizonAccess;
using orv::ReferenceFrame;
using orv::TimeSpan;
using orv::TimeSystem;

// Rate of the IAU-1982 Greenwich mean sidereal time (rad/s): TEME turns at it about z
// relative to the Earth-fixed frame.
constexpr double kEarthRate = 7.292115855306589e-5;

// Records of the debug log, collected for the tests that read them.
class Recorder : public orv::log::Logger {
 public:
  bool enabled(orv::log::Level, std::string_view) override { return true; }
  void log(orv::log::Level, std::string_view target, std::string message) override {
    std::lock_guard<std::mutex> g(mutex_);
    if (target == "orvantis::elements::ephemeris") lines_.push_back(std::move(message));
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

Recorder& recorder() {
  static Recorder* r = [] {
    auto* rec = new Recorder();
    orv::log::set_logger(rec);
    orv::log::set_max_level(orv::log::Level::Debug);
    return rec;
  }();
  return *r;
}

struct Site {
  double lat, lon, alt;  // deg, deg, km (WGS-72)
};

// The site as a TEME state: the library's geodetic -> TEME position and, unlike a state with
// zero velocity, the velocity of Earth rotation w x r, so that Hermite interpolation
// follows the site between grid points.
CartesianState site_state(const Site& s, double t) {
  const auto p = saal::astro::lla_to_teme(t, {s.lat, s.lon, s.alt});
  return CartesianState(Epoch(t, TimeSystem::UTC), CartesianVector(p[0], p[1], p[2]),
                        CartesianVector(-kEarthRate * p[1], kEarthRate * p[0], 0.0), ReferenceFrame::TEME);
}

Ephemeris site_ephemeris(const Site& s, double start, double end, double step_s) {
  return ephem_test::build_ephemeris("SITE", [&](double t) { return site_state(s, t); }, start, end, step_s);
}

double seconds_between(const Epoch& a, double b) { return (a.days_since_1950 - b) * kDay; }

// ---- against astropy ----

struct AccessOracle {
  Site site{};
  double min_el = 0, min_duration = 0, start = 0, end = 0;
  std::vector<CartesianState> states;
  struct Pass {
    double start, end, peak;
  };
  std::vector<Pass> accesses;
};

AccessOracle read_access_oracle() {
  AccessOracle o;
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/tests/cpp/events/access_oracle.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string tag;
    ss >> tag;
    if (tag == "site") ss >> o.site.lat >> o.site.lon >> o.site.alt;
    if (tag == "min_el") ss >> o.min_el;
    if (tag == "min_duration") ss >> o.min_duration;
    if (tag == "span") ss >> o.start >> o.end;
    if (tag == "s") {
      double t, r[3], v[3];
      ss >> t >> r[0] >> r[1] >> r[2] >> v[0] >> v[1] >> v[2];
      o.states.emplace_back(Epoch(t, TimeSystem::UTC), CartesianVector(r[0], r[1], r[2]),
                            CartesianVector(v[0], v[1], v[2]), ReferenceFrame::TEME);
    }
    if (tag == "access") {
      AccessOracle::Pass p{};
      ss >> p.start >> p.end >> p.peak;
      o.accesses.push_back(p);
    }
  }
  return o;
}

TEST(HorizonAccessAstropy, EveryAccessFoundWithinOneSecondFromOneMinuteGrids) {
  const AccessOracle o = read_access_oracle();
  ASSERT_GT(o.states.size(), 1000u) << "access_oracle.txt unreadable";
  ASSERT_FALSE(o.accesses.empty());
  auto sat = Ephemeris::create("ISS", 25544, o.states[0]);
  for (std::size_t k = 1; k < o.states.size(); ++k) ASSERT_TRUE(sat->add_state(o.states[k]).ok());
  const Ephemeris site = site_ephemeris(o.site, o.start, o.end, 60.0);

  auto found = orv::get_horizon_accesses(*sat, site, o.min_el, TimeSpan::from_seconds(o.min_duration));
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found->has_value());
  const std::vector<HorizonAccess>& got = **found;
  ASSERT_EQ(got.size(), o.accesses.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(got[k].satellite_id, "ISS");
    EXPECT_EQ(got[k].observatory_id, "SITE");
    const double ds = seconds_between(got[k].start.epoch, o.accesses[k].start);
    const double de = seconds_between(got[k].end.epoch, o.accesses[k].end);
    EXPECT_LE(std::fabs(ds), 1.0);
    EXPECT_LE(std::fabs(de), 1.0);
    worst = std::max({worst, std::fabs(ds), std::fabs(de)});
    // Refined crossings: the elevation is the minimum, rising at the start, setting at the end.
    EXPECT_NEAR(got[k].start.elements.elevation, o.min_el, 1e-6);
    EXPECT_NEAR(got[k].end.elements.elevation, o.min_el, 1e-6);
    EXPECT_GT(*got[k].start.elements.elevation_rate, 0.0);
    EXPECT_LT(*got[k].end.elements.elevation_rate, 0.0);
  }
  std::printf("[ astropy ] %zu accesses, largest start/end difference %.3f s\n", got.size(), worst);
}

// ---- constructed elevation profiles ----

constexpr double kT0 = 26450.0;
constexpr Site kSite{40.0, -105.0, 1.6};

// Elevation e0 + amp cos(2 pi (u - uc)/period) (deg, u in s from kT0) at azimuth 45 deg and
// range 1200 km from the site.
struct Profile {
  double e0, amp, period, uc;

  double elevation(double u) const { return e0 + amp * std::cos(2.0 * ephem_test::kPi * (u - uc) / period); }

  // Crossings of min_el in [0, span] (s), in time order.
  std::vector<double> crossings(double min_el, double span) const {
    std::vector<double> out;
    const double c = (min_el - e0) / amp;
    if (std::fabs(c) >= 1.0) return out;
    const double half = period / (2.0 * ephem_test::kPi) * std::acos(c);
    for (int k = -5; k < 50; ++k)
      for (double u : {uc + k * period - half, uc + k * period + half})
        if (u > 0.0 && u < span) out.push_back(u);
    std::sort(out.begin(), out.end());
    return out;
  }

  CartesianState at(double t) const {
    auto position = [&](double tt) {
      const double u = (tt - kT0) * kDay;
      const auto sensor = saal::astro::lla_to_teme(tt, {kSite.lat, kSite.lon, kSite.alt});
      const double lst = *Epoch(tt, TimeSystem::UTC).to_fk5_greenwich_angle() + kSite.lon * kDeg;
      auto p = saal::astro::horizon_to_teme(lst, kSite.lat, sensor, {1200.0, 45.0, elevation(u), 0.0, 0.0, 0.0});
      if (!p) throw std::runtime_error(p.error());
      return CartesianVector((*p)[0], (*p)[1], (*p)[2]);
    };
    const double h = 0.5 / kDay;
    const CartesianVector p0 = position(t), pm = position(t - h), pp = position(t + h);
    return CartesianState(Epoch(t, TimeSystem::UTC), p0, pp - pm, ReferenceFrame::TEME);  // over 1 s
  }
};

struct SearchRun {
  std::vector<HorizonAccess> accesses;
  Ephemeris sat, site;
};

SearchRun run(const Profile& p, double span_s, double min_el, TimeSpan min_duration) {
  const double end = kT0 + span_s / kDay;
  Ephemeris sat = ephem_test::build_ephemeris("SAT", [&](double t) { return p.at(t); }, kT0, end, 10.0);
  Ephemeris site = site_ephemeris(kSite, kT0, end, 10.0);
  auto r = orv::get_horizon_accesses(sat, site, min_el, min_duration);
  if (!r.ok() || !r->has_value()) throw std::runtime_error("search failed");
  return {**r, sat, site};
}

struct ProfileCase {
  const char* name;
  Profile profile;
  double span_s;
  double min_duration_s;
  // Expected accesses (s from kT0); -1 for "the span start", -2 for "the span end".
  std::vector<std::pair<double, double>> expected;
};

std::vector<std::pair<double, double>> pairs_of(const Profile& p, double span) {
  std::vector<double> c = p.crossings(10.0, span);
  std::vector<std::pair<double, double>> out;
  std::size_t k = 0;
  if (p.elevation(0.0) > 10.0) out.push_back({-1.0, c.empty() ? -2.0 : c[k++]});
  for (; k < c.size(); k += 2) out.push_back({c[k], k + 1 < c.size() ? c[k + 1] : -2.0});
  return out;
}

class HorizonProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(HorizonProfile, AccessesMatchTheProfile) {
  const ProfileCase& c = GetParam();
  const SearchRun r = run(c.profile, c.span_s, 10.0, TimeSpan::from_seconds(c.min_duration_s));
  ASSERT_EQ(r.accesses.size(), c.expected.size());
  for (std::size_t k = 0; k < c.expected.size(); ++k) {
    SCOPED_TRACE(k);
    auto expect_at = [&](const Epoch& e, double u) {
      if (u == -1.0) {
        EXPECT_EQ(e.days_since_1950, kT0);
      } else if (u == -2.0) {
        EXPECT_NEAR(seconds_between(e, kT0), c.span_s, 1e-6);
      } else {
        EXPECT_NEAR(seconds_between(e, kT0), u, 0.01);
      }
    };
    expect_at(r.accesses[k].start.epoch, c.expected[k].first);
    expect_at(r.accesses[k].end.epoch, c.expected[k].second);
  }
}

// 40-minute passes peaking at 30 deg; accesses above 10 deg last 15.7 minutes.
const Profile kPasses{0.0, 30.0, 2400.0, 1200.0};
const Profile kVisibleAtStart{0.0, 30.0, 2400.0, 0.0};
const Profile kOpenAtEnd{0.0, 30.0, 2400.0, 7200.0};
// A 3.9-minute pass above 10 deg culminating at 1500 s, with nothing else above 10 deg in
// two hours; and the mirror image, a 3.9-minute dip below 10 deg. A 20-minute minimum
// duration samples every 10 minutes: at 1200 and 1800 s, on either side of both.
const Profile kShortPass{-20.0, 30.04, 14400.0, 1500.0};
const Profile kShortDip{30.0, -20.04, 14400.0, 1500.0};
// The same pass culminating on a sample point (1200 s).
const Profile kShortPassSampled{-20.0, 30.04, 14400.0, 1200.0};
// An access ending 2 minutes before the span end, sampled every 10 minutes.
const Profile kEndsJustBefore{0.0, 30.0, 2400.0, 7200.0 - 120.0 - 2400.0 / (2 * ephem_test::kPi) * std::acos(1.0 / 3.0)};

INSTANTIATE_TEST_SUITE_P(
    Cases, HorizonProfile,
    ::testing::Values(ProfileCase{"three_passes", kPasses, 7200.0, 60.0, pairs_of(kPasses, 7200.0)},
                      ProfileCase{"visible_at_start", kVisibleAtStart, 7200.0, 60.0, pairs_of(kVisibleAtStart, 7200.0)},
                      ProfileCase{"open_at_end", kOpenAtEnd, 7200.0, 60.0, pairs_of(kOpenAtEnd, 7200.0)},
                      ProfileCase{"always_above_whatever_the_duration", {50.0, 10.0, 2400.0, 0.0}, 7200.0, 86400.0,
                                  {{-1.0, -2.0}}},
                      ProfileCase{"never_above", {-20.0, 20.0, 2400.0, 0.0}, 7200.0, 60.0, {}},
                      // Shorter than the minimum duration, whether or not a sample falls in it.
                      ProfileCase{"short_pass_between_samples", kShortPass, 7200.0, 1200.0, {}},
                      ProfileCase{"short_pass_on_a_sample", kShortPassSampled, 7200.0, 1200.0, {}},
                      ProfileCase{"short_pass_kept", kShortPassSampled, 7200.0, 180.0,
                                  pairs_of(kShortPassSampled, 7200.0)},
                      // Two accesses of 23 and 93 minutes, not one through the dip.
                      ProfileCase{"short_dip_between_samples", kShortDip, 7200.0, 1200.0,
                                  pairs_of(kShortDip, 7200.0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HorizonAccess, ExitLessThanAStepBeforeTheEndIsReported) {
  // A minimum duration of 5 minutes samples every 2.5 minutes; the last access ends
  // 2 minutes before the span end.
  const SearchRun r = run(kEndsJustBefore, 7200.0, 10.0, TimeSpan::from_minutes(5.0));
  const auto expected = pairs_of(kEndsJustBefore, 7200.0);
  ASSERT_EQ(r.accesses.size(), expected.size());
  ASSERT_FALSE(r.accesses.empty());
  EXPECT_NEAR(seconds_between(r.accesses.back().end.epoch, kT0), 7200.0 - 120.0, 0.01);
}

TEST(HorizonAccess, CrossingsBetweenTwoSamplesAreFoundThroughTheTurn) {
  // The first crossing of a pass, and of a dip, that begin and end between two samples
  // 10 minutes apart.
  for (const Profile& p : {kShortPass, kShortDip}) {
    const SearchRun r = run(p, 7200.0, 10.0, TimeSpan::from_minutes(20.0));
    const Epoch from(kT0, TimeSystem::UTC), to(kT0 + 7200.0 / kDay, TimeSystem::UTC);
    auto c = orv::get_next_horizon_crossing(r.sat, r.site, from, to, 10.0, 600.0 / kDay);
    ASSERT_TRUE(c.ok()) << c.error();
    ASSERT_TRUE(c->has_value());
    const std::vector<double> expected = p.crossings(10.0, 7200.0);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(seconds_between((*c)->epoch, kT0), expected[0], 0.01);
    EXPECT_NEAR((*c)->elements.elevation, 10.0, 1e-6);
  }
}

TEST(HorizonAccess, MinimumDurationIsAtLeast) {
  // One 31-minute access in an 80-minute span; minimum durations from 20 minutes up all
  // sample every 10 minutes, so the searches below find the same crossings.
  const Profile slow{0.0, 30.0, 4800.0, 2400.0};
  const SearchRun r = run(slow, 4800.0, 10.0, TimeSpan::from_minutes(20.0));
  ASSERT_EQ(r.accesses.size(), 1u);
  const HorizonAccess& only = r.accesses.front();
  const double d = only.end.epoch.days_since_1950 - only.start.epoch.days_since_1950;
  EXPECT_NEAR(d * kDay, 2.0 * 4800.0 / (2.0 * ephem_test::kPi) * std::acos(1.0 / 3.0), 0.01);
  auto count = [&](TimeSpan min_duration) {
    auto again = orv::get_horizon_accesses(r.sat, r.site, 10.0, min_duration);
    EXPECT_TRUE(again.ok() && again->has_value());
    return (*again)->size();
  };
  EXPECT_EQ(count(TimeSpan::from_days(d)), 1u);
  EXPECT_EQ(count(TimeSpan::from_days(std::nextafter(d, 1.0))), 0u);
}

TEST(HorizonAccess, RisingThroughTheMinimumAtTheStartOpensTheAccessThere) {
  // Rising through the minimum exactly at the span start: not visible there (visible is
  // strictly above), but the elevation crosses the minimum there, so the access that
  // follows starts at the span start and is the one found with a minimum just below.
  const Profile rising{0.0, 30.0, 2400.0, 600.0};
  const double end = kT0 + 7200.0 / kDay;
  Ephemeris sat = ephem_test::build_ephemeris("SAT", [&](double t) { return rising.at(t); }, kT0, end, 10.0);
  Ephemeris site = site_ephemeris(kSite, kT0, end, 10.0);
  const double el0 = orv::HorizonState::from_teme_states(*site.get_state_at_epoch(Epoch(kT0, TimeSystem::UTC)),
                                                         *sat.get_state_at_epoch(Epoch(kT0, TimeSystem::UTC)))
                         .elements.elevation;
  auto above = orv::get_horizon_accesses(sat, site, std::nextafter(el0, -90.0), TimeSpan::from_seconds(60.0));
  auto equal = orv::get_horizon_accesses(sat, site, el0, TimeSpan::from_seconds(60.0));
  ASSERT_TRUE(above.ok() && equal.ok());
  ASSERT_FALSE((*above)->empty());
  ASSERT_EQ((*equal)->size(), (*above)->size());
  const HorizonAccess& first = (*equal)->front();
  EXPECT_EQ(first.start.epoch.days_since_1950, kT0);
  EXPECT_EQ(first.start.elements.elevation, el0);
  EXPECT_NEAR(seconds_between(first.end.epoch, (*above)->front().end.epoch.days_since_1950), 0.0, 1e-3);
}

TEST(HorizonAccess, StepFollowsTheMinimumDuration) {
  recorder().take();
  struct Case {
    double min_duration_min, step_min;
  };
  for (const Case c : {Case{30.0, 10.0}, Case{4.0, 2.0}, Case{60.0, 10.0}}) {
    run(kPasses, 7200.0, 10.0, TimeSpan::from_minutes(c.min_duration_min));
    bool seen = false;
    for (const std::string& line : recorder().take()) {
      // "Detected 10.00 deg elevation crossing from a deg to b deg between <iso> and <iso> for ..."
      if (line.rfind("Detected ", 0) != 0) continue;
      const auto b = line.find(" between ") + 9;
      const auto mid = line.find(" and ", b);
      auto secs = [](const std::string& iso) {
        return std::stoi(iso.substr(11, 2)) * 3600.0 + std::stoi(iso.substr(14, 2)) * 60.0 + std::stod(iso.substr(17));
      };
      const double dt = secs(line.substr(mid + 5, 23)) - secs(line.substr(b, 23));
      EXPECT_NEAR(dt, c.step_min * 60.0, 0.002) << line;
      seen = true;
    }
    EXPECT_TRUE(seen) << c.min_duration_min;
  }
}

TEST(HorizonAccess, LogLinesNameTheOutcome) {
  recorder().take();
  auto has = [](const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  };
  run({-20.0, 20.0, 2400.0, 0.0}, 3600.0, 10.0, TimeSpan::from_seconds(60.0));
  EXPECT_TRUE(has(recorder().take(), "Satellite SAT is never above sensor SITE horizon between 2022-06-01T00:00:00.000"));
  run({50.0, 10.0, 2400.0, 0.0}, 3600.0, 10.0, TimeSpan::from_seconds(60.0));
  EXPECT_TRUE(has(recorder().take(), "Satellite SAT is always above sensor SITE horizon between"));
  run(kPasses, 7200.0, 10.0, TimeSpan::from_hours(1.0));
  const auto lines = recorder().take();
  EXPECT_TRUE(has(lines, "Skipped satellite SAT 94"));  // 940.x s accesses, below an hour
  EXPECT_TRUE(has(lines, "Found satellite SAT entry to sensor SITE horizon at 2022-06-01T00:"));
  EXPECT_TRUE(has(lines, "Found satellite SAT exit from sensor SITE horizon at"));
}

TEST(HorizonAccess, DurationOrStepThatCannotAdvanceIsAnError) {
  const SearchRun r = run(kPasses, 3600.0, 10.0, TimeSpan::from_seconds(60.0));
  for (double d : {0.0, -60.0, std::nan("")}) {
    auto res = orv::get_horizon_accesses(r.sat, r.site, 10.0, TimeSpan::from_seconds(d));
    ASSERT_FALSE(res.ok()) << d;
    EXPECT_NE(res.error().find("positive minimum duration"), std::string::npos) << res.error();
  }
  const Epoch from(kT0, TimeSystem::UTC), to(kT0 + 0.04, TimeSystem::UTC);
  for (double step : {0.0, -1e-3, std::nan("")}) {
    auto res = orv::get_next_horizon_crossing(r.sat, r.site, from, to, 10.0, step);
    ASSERT_FALSE(res.ok()) << step;
    EXPECT_NE(res.error().find("positive step"), std::string::npos) << res.error();
  }
  // A step lost in the rounding of the day count.
  auto tiny = orv::get_next_horizon_crossing(r.sat, r.site, from, to, 10.0, 1e-14);
  ASSERT_FALSE(tiny.ok());
  EXPECT_NE(tiny.error().find("cannot advance"), std::string::npos) << tiny.error();
}

}  // namespace
