// Satellite record: defaults, construction from a TLE, copies, element and force changes,
// stepping, conversion back to a TLE, apsides and the relative state.
//
// Oracles: the element set's own text (identity, elements), closed forms (apsides, the
// radial / in-track / cross-track frame of the relative state built from the two SGP4
// states), and the propagated states of independent TLE objects of the same lines.
#include <gtest/gtest.h>

#include <cmath>

#include "src/bodies/satellite.h"
#include "tests/cpp/bodies/support.h"

namespace {

using namespace bodies_test;
using orv::Classification;
using orv::KeplerianElements;
using orv::KeplerianState;
using orv::KeplerianType;
using orv::ReferenceFrame;
using orv::Satellite;

TEST(Satellite, NewSatelliteHasTheDefaults) {
  Satellite s;
  // 36 characters is the hyphenated text form of a UUID, and index 14 holds its version digit.
  EXPECT_EQ(s.id.size(), 36u);
  EXPECT_EQ(s.id[14], '4');  // version-4 UUID
  // Each default construction draws a new id, so two fresh satellites never compare equal by id.
  EXPECT_NE(Satellite().id, s.id);
  EXPECT_FALSE(s.name);
  EXPECT_EQ(s.norad_id, 99999);
  EXPECT_FALSE(s.keplerian_state());
  EXPECT_FALSE(s.apoapsis());
  EXPECT_FALSE(s.periapsis());
  const auto& f = s.force_properties();
  EXPECT_EQ(f.srp_coefficient, 0.03);
  EXPECT_EQ(f.srp_area, 1.0);
  EXPECT_EQ(f.drag_coefficient, 0.01);
  EXPECT_EQ(f.drag_area, 1.0);
  EXPECT_EQ(f.mass, 1.0);
  EXPECT_EQ(f.mean_motion_dot, 0.0);
  EXPECT_EQ(f.mean_motion_dot_dot, 0.0);
  // Without elements there is no propagator, so state queries give nothing rather than a state at
  // some default orbit.
  EXPECT_FALSE(s.get_state_at_epoch(utc(kIssEpoch)));
  // to_tle and get_ephemeris answer in two layers: the outer check is the error channel and the
  // inner optional is presence, so a bare satellite succeeds with nothing to return.
  const auto none = s.to_tle();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto e = s.get_ephemeris(utc(kIssEpoch), utc(kIssEpoch + 0.1), orv::TimeSpan::from_minutes(10));
  ASSERT_TRUE(e);
  EXPECT_FALSE(*e);
  // Operations that need a propagator say so.
  EXPECT_EQ(s.step_to_epoch(utc(kIssEpoch)).error(), "Inertial propagator is not set");
  // clone_at_epoch reports the same error text as step_to_epoch, since both need the propagator
  // first.
  EXPECT_EQ(s.clone_at_epoch(utc(kIssEpoch)).error(), "Inertial propagator is not set");
}

// A satellite built from a TLE adopts its id, name, NORAD id and mean elements, and propagates
// through the same loaded element set.
TEST(Satellite, FromTleTakesIdentityElementsAndPropagator) {
  auto t = tle(kIss1, kIss2);
  t.name = "ISS (ZARYA)";
  Satellite s(t);
  EXPECT_EQ(s.id, t.id);
  EXPECT_EQ(s.name, std::optional<std::string>("ISS (ZARYA)"));
  EXPECT_EQ(s.norad_id, 25544);
  ASSERT_TRUE(s.keplerian_state());
  // Compared exactly, against the values written in the element set's own text.
  EXPECT_EQ(s.keplerian_state()->elements.inclination, 51.6416);
  EXPECT_EQ(s.keplerian_state()->elements.eccentricity, 0.0006703);
  // 1e-9 day is about 86 microseconds, which allows for the epoch being converted to a day count
  // since 1950.
  EXPECT_NEAR(s.keplerian_state()->epoch.days_since_1950, kIssEpoch, 1e-9);
  // The propagator shares the TLE's key: its states are those of the TLE.
  const auto e = utc(kIssEpoch + 0.3);
  auto mine = s.get_state_at_epoch(e);
  auto theirs = t.get_cartesian_state_at_epoch(e);
  ASSERT_TRUE(mine && theirs);
  // Exact equality holds because both calls evaluate the same propagator at the same epoch.
  EXPECT_EQ(mine->position.x, theirs->position.x);
  EXPECT_EQ(mine->velocity.z, theirs->velocity.z);
  EXPECT_EQ(mine->epoch, e);
  EXPECT_EQ(mine->frame, ReferenceFrame::TEME);
  // Construction alone builds no ephemeris; a cache appears only after get_ephemeris.
  EXPECT_FALSE(s.ephemeris_cache());
}

// Worked case: 26560 x 1.74 = 46214.4 and 26560 x 0.26 = 6905.6, so both apsides come straight
// from the stored axis and eccentricity.
TEST(Satellite, ApsidesFollowTheElements) {
  struct Case {
    double a, e, apo, peri;
  } cases[] = {
      {7000.0, 0.0, 7000.0, 7000.0},      // circular: both equal the axis
      {8000.0, 0.25, 10000.0, 6000.0},    // a (1 + e), a (1 - e)
      {26560.0, 0.74, 46214.4, 6905.6},   // Molniya-like
  };
  for (const auto& c : cases) {
    // The status of set_keplerian_state is ignored because the apsides depend only on the stored
    // elements.
    Satellite s;
    (void)s.set_keplerian_state(
        KeplerianState(utc(kIssEpoch), KeplerianElements(c.a, c.e, 63.4, 10, 270, 0), ReferenceFrame::TEME,
                       KeplerianType::MeanBrouwerXP));
    ASSERT_TRUE(s.apoapsis());
    EXPECT_NEAR(*s.apoapsis(), c.apo, 1e-9) << c.a;
    EXPECT_NEAR(*s.periapsis(), c.peri, 1e-9) << c.a;
  }
}

// A refused osculating set is still recorded, so after this call keplerian_state and the
// propagated states describe different orbits.
TEST(Satellite, OsculatingElementsAreStoredButRefused) {
  Satellite s = iss();
  const auto before = s.get_state_at_epoch(utc(kIssEpoch + 0.1));
  KeplerianState osc(utc(kIssEpoch), KeplerianElements(7000, 0.001, 30, 40, 50, 60), ReferenceFrame::TEME,
                     KeplerianType::Osculating);
  auto st = s.set_keplerian_state(osc);
  EXPECT_EQ(st.error(), "Cannot set osculating elements directly; use TLE instead");
  ASSERT_TRUE(s.keplerian_state());
  EXPECT_EQ(s.keplerian_state()->elements.semi_major_axis, 7000);
  EXPECT_EQ(s.keplerian_state()->keplerian_type, KeplerianType::Osculating);
  // Propagation still uses the former element set.
  const auto after = s.get_state_at_epoch(utc(kIssEpoch + 0.1));
  ASSERT_TRUE(before && after);
  // Exact equality shows the propagator was left untouched by the refused set.
  EXPECT_EQ(after->position.x, before->position.x);
}

// Mean elements build a new propagator whose element set carries the satellite's own id and its
// former NORAD id.
TEST(Satellite, NewMeanElementsReplaceThePropagator) {
  Satellite s = iss();
  const std::string id = s.id;
  KeplerianState mean(utc(kIssEpoch), KeplerianElements(7200, 0.001, 98.0, 40, 50, 60), ReferenceFrame::TEME,
                      KeplerianType::MeanBrouwerXP);
  ASSERT_TRUE(s.set_keplerian_state(mean));
  auto state = s.get_state_at_epoch(utc(kIssEpoch));
  ASSERT_TRUE(state);
  // A near-circular orbit of 7200 km: the radius stays within a e of the axis (plus the
  // short-period terms, well below 20 km at this height).
  EXPECT_NEAR(state->position.magnitude(), 7200.0, 20.0);
  // The angular momentum points along the new inclination.
  const auto& r = state->position;
  const auto& v = state->velocity;
  // hz is the z component of r x v; acos(hz / |h|) is the inclination, and at 98 degrees hz is
  // negative.
  const double hz = r.x * v.y - r.y * v.x;
  const double h = std::hypot(std::hypot(r.y * v.z - r.z * v.y, r.z * v.x - r.x * v.z), hz);
  EXPECT_NEAR(std::acos(hz / h) / kRad, 98.0, 0.05);
  EXPECT_EQ(s.id, id);
  ASSERT_TRUE(s.propagator() && s.propagator()->tle());
  EXPECT_EQ(s.propagator()->tle()->id, id);
  EXPECT_EQ(s.propagator()->tle()->norad_id, 25544);
}

// With no propagator to reload, set_force_properties only records the values and creates none.
TEST(Satellite, ForcePropertiesAloneAreOnlyStored) {
  Satellite s;
  orv::ForceProperties f;
  f.drag_coefficient = 2.2;
  f.mass = 500.0;
  ASSERT_TRUE(s.set_force_properties(f));
  EXPECT_EQ(s.force_properties().drag_coefficient, 2.2);
  EXPECT_FALSE(s.propagator());
}

TEST(Satellite, ForcePropertiesReloadThePropagatorWithTheNewDrag) {
  Satellite s = iss();
  orv::ForceProperties f = s.force_properties();
  // B* scales linearly with drag area here: ten times the area turns -0.11606e-4 into -1.1606e-4.
  f.drag_area = 10.0 * f.drag_area;  // ten times the B*
  ASSERT_TRUE(s.set_force_properties(f));
  ASSERT_TRUE(s.propagator() && s.propagator()->tle());
  EXPECT_NEAR(s.propagator()->tle()->force_properties.b_star(), 10.0 * -0.11606e-4, 1e-12);
}

// expected is taken before the step, so it comes from the old propagator and serves as the oracle
// for the refitted one.
TEST(Satellite, StepToEpochKeepsIdentityAndReleasesTheCache) {
  Satellite s = iss();
  s.name = "ISS";
  const std::string id = s.id;
  auto built = s.get_ephemeris(utc(kIssEpoch), utc(kIssEpoch + 0.1), orv::TimeSpan::from_minutes(10));
  ASSERT_TRUE(built && *built);
  const double later = kIssEpoch + 2.0;
  const auto expected = s.get_state_at_epoch(utc(later + 0.01));
  ASSERT_TRUE(s.step_to_epoch(utc(later)));
  EXPECT_EQ(s.id, id);
  EXPECT_EQ(s.name, std::optional<std::string>("ISS"));
  EXPECT_EQ(s.norad_id, 25544);
  ASSERT_TRUE(s.keplerian_state());
  // 1e-8 day is under a millisecond of difference from the requested epoch.
  EXPECT_NEAR(s.keplerian_state()->epoch.days_since_1950, later, 1e-8);
  EXPECT_FALSE(s.ephemeris_cache());
  // The re-epoched set propagates the same orbit (to the re-fit's accuracy).
  const auto stepped = s.get_state_at_epoch(utc(later + 0.01));
  ASSERT_TRUE(expected && stepped);
  EXPECT_LT(stepped->position.distance(expected->position), 1.0);
}

// clone_at_epoch returns a new satellite re-epoched at the given time and keeps the id, but starts
// without an ephemeris cache.
TEST(Satellite, CloneAtEpochCopiesIdentityWithoutTheCache) {
  Satellite s = iss();
  auto built = s.get_ephemeris(utc(kIssEpoch), utc(kIssEpoch + 0.1), orv::TimeSpan::from_minutes(10));
  ASSERT_TRUE(built && *built);
  auto copy = s.clone_at_epoch(utc(kIssEpoch + 1.0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->id, s.id);
  ASSERT_TRUE(copy->keplerian_state());
  EXPECT_NEAR(copy->keplerian_state()->epoch.days_since_1950, kIssEpoch + 1.0, 1e-12);
  EXPECT_EQ(copy->keplerian_state()->frame, ReferenceFrame::TEME);
  EXPECT_FALSE(copy->ephemeris_cache());
  // The source is unchanged, its cache too.
  EXPECT_NEAR(s.keplerian_state()->epoch.days_since_1950, kIssEpoch, 1e-9);
  ASSERT_TRUE(s.ephemeris_cache());
  EXPECT_TRUE(s.ephemeris_cache()->same_body(**built));
}

// with_tle returns a new satellite that keeps the source's id, name and NORAD id but takes
// elements, force properties and the loaded key from the other set.
TEST(Satellite, WithTleKeepsIdentityAndTakesTheElementSetWithoutTheCache) {
  Satellite s = iss();
  s.name = "ISS";
  auto built = s.get_ephemeris(utc(kIssEpoch), utc(kIssEpoch + 0.1), orv::TimeSpan::from_minutes(10));
  ASSERT_TRUE(built && *built);
  auto other = tle(kMate1, kMate2);
  other.force_properties.mass = 420.0;
  const Satellite changed = s.with_tle(other);
  EXPECT_EQ(changed.id, s.id);
  EXPECT_EQ(changed.name, s.name);
  EXPECT_EQ(changed.norad_id, 25544);
  // The RAANs 247.5127 and 247.4627 tell the two element sets apart.
  EXPECT_EQ(changed.keplerian_state()->elements.raan, 247.5127);
  EXPECT_EQ(changed.force_properties().mass, 420.0);
  EXPECT_EQ(changed.propagator()->tle()->key(), other.key());
  EXPECT_FALSE(changed.ephemeris_cache());
  EXPECT_TRUE(s.ephemeris_cache()->same_body(**built));
  EXPECT_EQ(s.keplerian_state()->elements.raan, 247.4627);
}

// to_tle rebuilds an element set from the satellite: classification and designator fall back to
// defaults, while id, name and NORAD id come from the satellite.
TEST(Satellite, ToTleIsUnclassifiedWithoutDesignator) {
  auto t = tle(kIss1, kIss2);
  t.classification = Classification::Secret;
  Satellite s(t);
  s.name = "station";
  auto converted = s.to_tle();
  ASSERT_TRUE(converted) << converted.error();
  auto& out = *converted;
  ASSERT_TRUE(out);
  EXPECT_EQ(out->classification, Classification::Unclassified);
  EXPECT_EQ(out->designator, "");
  EXPECT_EQ(out->id, s.id);
  EXPECT_EQ(out->name, std::optional<std::string>("station"));
  EXPECT_EQ(out->norad_id, 25544);
  EXPECT_NE(out->key(), t.key());  // loaded anew
  // The same orbit.
  const auto a = out->get_cartesian_state_at_epoch(utc(kIssEpoch + 0.2));
  const auto b = t.get_cartesian_state_at_epoch(utc(kIssEpoch + 0.2));
  ASSERT_TRUE(a && b);
  // Positions are in kilometres, so 1e-6 is about a millimetre between the rebuilt set and the
  // source TLE.
  EXPECT_LT(a->position.distance(b->position), 1e-6);
}

// A plain copy shares the loaded propagator key and the cache; a later get_ephemeris on either
// side replaces only that side's cache.
TEST(Satellite, CopiesShareTheKeyAndTheCache) {
  Satellite s = iss();
  auto built = s.get_ephemeris(utc(kIssEpoch), utc(kIssEpoch + 0.1), orv::TimeSpan::from_minutes(10));
  ASSERT_TRUE(built && *built);
  Satellite copy = s;
  EXPECT_EQ(copy.propagator()->tle()->key(), s.propagator()->tle()->key());
  ASSERT_TRUE(copy.ephemeris_cache());
  EXPECT_TRUE(copy.ephemeris_cache()->same_body(**built));
  // Rebuilding the copy's cache leaves the source's alone.
  auto rebuilt = copy.get_ephemeris(utc(kIssEpoch + 1.0), utc(kIssEpoch + 1.1), orv::TimeSpan::from_minutes(10));
  ASSERT_TRUE(rebuilt && *rebuilt);
  EXPECT_FALSE((*rebuilt)->same_body(**built));
  EXPECT_TRUE(s.ephemeris_cache()->same_body(**built));
}

// The relative state places b relative to a, in a's radial, in-track and cross-track axes built
// from a's own SGP4 state.
TEST(Satellite, RelativeStateIsInTheOriginsRadialInTrackCrossTrackFrame) {
  Satellite a = iss();
  Satellite b = mate();
  const auto e = utc(kIssEpoch + 0.2);
  auto rel = b.get_relative_state_at_epoch(a, e);
  ASSERT_TRUE(rel);
  EXPECT_EQ(rel->origin_id, a.id);
  EXPECT_EQ(rel->secondary_id, b.id);
  EXPECT_EQ(rel->epoch, e);
  // Closed form: unit radial R = r/|r|, cross-track C = h/|h|, in-track I = C x R.
  const auto sa = *a.get_state_at_epoch(e);
  const auto sb = *b.get_state_at_epoch(e);
  const V3 r = {sa.position.x, sa.position.y, sa.position.z};
  const V3 v = {sa.velocity.x, sa.velocity.y, sa.velocity.z};
  const V3 h = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const V3 R = {r[0] / norm(r), r[1] / norm(r), r[2] / norm(r)};
  const V3 C = {h[0] / norm(h), h[1] / norm(h), h[2] / norm(h)};
  // I = C x R completes a right-handed frame with R and C.
  const V3 I = {C[1] * R[2] - C[2] * R[1], C[2] * R[0] - C[0] * R[2], C[0] * R[1] - C[1] * R[0]};
  const V3 dr = {sb.position.x - r[0], sb.position.y - r[1], sb.position.z - r[2]};
  // Each component is the projection of the TEME position difference on one unit axis, to 1e-6 km.
  EXPECT_NEAR(rel->position.x, dot(dr, R), 1e-6);
  EXPECT_NEAR(rel->position.y, dot(dr, I), 1e-6);
  EXPECT_NEAR(rel->position.z, dot(dr, C), 1e-6);
  // A satellite without a state on either side gives none.
  Satellite none;
  // A missing state on either side, origin or secondary, makes the whole relative state absent.
  EXPECT_FALSE(none.get_relative_state_at_epoch(a, e));
  EXPECT_FALSE(a.get_relative_state_at_epoch(none, e));
}

}  // namespace
