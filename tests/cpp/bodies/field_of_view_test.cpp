// Field-of-view report: the cone test, the order and keys of the candidates, the frames.
//
// Oracles: the angle between the pointing direction and the site-to-satellite vector by
// closed form (ERFA site position, SGP4 state of each satellite).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/bodies/field_of_view.h"
#include "src/lib/panic.h"
#include "tests/cpp/bodies/support.h"

namespace {

using namespace bodies_test;
using orv::Epoch;
using orv::Observatory;
using orv::ReferenceFrame;
using orv::Satellite;
using orv::SatelliteMember;
using orv::TopocentricElements;

struct Members {
  std::vector<std::string> keys;
  std::vector<Satellite> sats;
  std::vector<SatelliteMember> refs() const {
    std::vector<SatelliteMember> out;
    for (std::size_t i = 0; i < sats.size(); ++i) out.push_back({&keys[i], &sats[i]});
    return out;
  }
};

// Satellites spread along the ISS orbit (mean anomaly steps of 10 deg), keyed "m<k>", with
// a satellite without a propagator in the middle.
Members spread() {
  Members m;
  for (int k = 0; k < 36; ++k) {
    Satellite s = iss();
    orv::KeplerianState ks = *s.keplerian_state();
    ks.elements.mean_anomaly = std::fmod(ks.elements.mean_anomaly + 10.0 * k, 360.0);
    if (!s.set_keplerian_state(ks)) throw std::runtime_error("elements refused");
    m.keys.push_back(std::string("m").append(std::to_string(k)));
    m.sats.push_back(s);
    if (k == 17) {
      m.keys.push_back("bare");
      m.sats.push_back(Satellite());
    }
  }
  return m;
}

// Angle (deg) between a direction and the site-to-satellite vector.
double cone_angle(const Observatory& o, const Satellite& s, const Epoch& t, const orv::CartesianVector& u) {
  const auto st = *s.get_state_at_epoch(t);
  const V3 r = site_teme(o.latitude, o.longitude, o.altitude, t.days_since_1950);
  const V3 d = sub({st.position.x, st.position.y, st.position.z}, r);
  const V3 uu = {u.x, u.y, u.z};
  return std::acos(dot(d, uu) / (norm(d) * norm(uu))) / kRad;
}

TEST(FieldOfView, ConeAdmitsTheSatellitesWithinTheThreshold) {
  const Members m = spread();
  const auto refs = m.refs();
  Observatory o(45.0, -75.0, 0.1);
  const Epoch t = utc(kIssEpoch + 0.013);
  // Point at the first member.
  const TopocentricElements pointing = *o.get_topocentric_to_satellite(t, m.sats[0], ReferenceFrame::TEME);
  for (double threshold : {-1.0, 5.0, 30.0, 90.0, 179.9, 180.0}) {
    const auto report = orv::get_field_of_view_report(o, t, pointing, threshold, refs, ReferenceFrame::TEME);
    std::vector<std::string> want;
    for (std::size_t i = 0; i < m.sats.size(); ++i) {
      if (!m.sats[i].propagator()) continue;
      if (cone_angle(o, m.sats[i], t, pointing.observed_direction()) <= threshold) want.push_back(m.keys[i]);
    }
    std::vector<std::string> got;
    for (const auto& c : report.candidates) got.push_back(c.satellite_id);
    EXPECT_EQ(got, want) << threshold;
    if (threshold < 0.0) {
      EXPECT_TRUE(got.empty());
    }
    if (threshold == 180.0) {
      EXPECT_EQ(got.size(), 36u);
    }
    EXPECT_EQ(report.fov_angle(), threshold);
  }
}

// Pointing exactly at a satellite: the cosine of the cone angle can round just past 1,
// which must count as on the axis (angle 0), never as an angle that is not a number. (The
// threshold allows for the resolution of the arc cosine near 1, about 1e-6 deg.)
TEST(FieldOfView, SatelliteOnThePointingDirectionIsACandidate) {
  const Members m = spread();
  const auto refs = m.refs();
  Observatory o(45.0, -75.0, 0.1);
  int checked = 0;
  for (int minute = 0; minute < 90; ++minute) {
    const Epoch t = utc(kIssEpoch + minute / 1440.0);
    for (std::size_t i = 0; i < m.sats.size(); ++i) {
      if (!m.sats[i].propagator()) continue;
      const TopocentricElements pointing = *o.get_topocentric_to_satellite(t, m.sats[i], ReferenceFrame::TEME);
      const auto report = orv::get_field_of_view_report(o, t, pointing, 1e-5, refs, ReferenceFrame::TEME);
      bool found = false;
      for (const auto& c : report.candidates) found = found || c.satellite_id == m.keys[i];
      EXPECT_TRUE(found) << m.keys[i] << " at minute " << minute;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

TEST(FieldOfView, ReportCarriesTheRequestAndTemeSite) {
  const Members m = spread();
  Observatory o(45.0, -75.0, 0.1);
  const Epoch t = utc(kIssEpoch + 0.013);
  const TopocentricElements pointing(123.0, -10.0);
  for (ReferenceFrame f : {ReferenceFrame::TEME, ReferenceFrame::J2000}) {
    const auto report = orv::get_field_of_view_report(o, t, pointing, 180.0, m.refs(), f);
    EXPECT_EQ(report.epoch(), t);
    EXPECT_EQ(report.reference_frame(), f);
    EXPECT_EQ(report.sensor_direction().right_ascension(), 123.0);
    const V3 r = site_teme(45.0, -75.0, 0.1, t.days_since_1950);
    EXPECT_NEAR(report.sensor_position().x, r[0], 1e-8);
    EXPECT_NEAR(report.sensor_position().z, r[2], 1e-8);
    // Candidates: the member's topocentric elements in the report's frame, with the TEME
    // direction either way.
    const auto& first = report.candidates.front();
    const auto want = *o.get_topocentric_to_satellite(t, m.sats[0], f);
    EXPECT_EQ(first.satellite_id, "m0");
    EXPECT_EQ(first.direction.right_ascension(), want.right_ascension());
    EXPECT_EQ(first.direction.declination(), want.declination());
    EXPECT_EQ(first.direction.observed_direction().x, want.observed_direction().x);
    EXPECT_EQ(*first.direction.range, *want.range);
  }
}

TEST(FieldOfView, KeysNameTheCandidatesNotTheSatelliteIds) {
  Satellite s = iss();
  const std::string key = "held-under-this-key";
  const SatelliteMember member{&key, &s};
  Observatory o(45.0, -75.0, 0.1);
  const auto report = orv::get_field_of_view_report(o, utc(kIssEpoch), TopocentricElements(0, 0), 180.0,
                                                    std::span<const SatelliteMember>(&member, 1),
                                                    ReferenceFrame::TEME);
  ASSERT_EQ(report.candidates.size(), 1u);
  EXPECT_EQ(report.candidates[0].satellite_id, key);
}

TEST(FieldOfView, EarthFixedFramesAndUnconvertibleEpochsAreBrokenInvariants) {
  Satellite s = iss();
  const std::string key = "k";
  const SatelliteMember member{&key, &s};
  Observatory o(45.0, -75.0, 0.1);
  for (ReferenceFrame f : {ReferenceFrame::EFG, ReferenceFrame::ECR}) {
    try {
      (void)orv::get_field_of_view_report(o, utc(kIssEpoch), TopocentricElements(0, 0), 10.0,
                                          std::span<const SatelliteMember>(&member, 1), f);
      ADD_FAILURE() << "no panic";
    } catch (const orv::Panic& p) {
      EXPECT_STREQ(p.what(), "FieldOfViewReport only supports J2000 and TEME reference frames.");
    }
  }
  EXPECT_THROW((void)orv::get_field_of_view_report(o, Epoch(kIssEpoch, orv::TimeSystem::TT), TopocentricElements(0, 0),
                                                   10.0, std::span<const SatelliteMember>(&member, 1),
                                                   ReferenceFrame::TEME),
               orv::Panic);
}

}  // namespace
