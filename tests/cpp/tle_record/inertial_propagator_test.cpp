// InertialPropagator: re-epoching, cloning at an epoch, reloading, and the osculating case.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <regex>
#include <thread>
#include <vector>

#include "saal/src/sgp4.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"
#include "src/lib/panic.h"
#include "src/propagation/inertial_propagator.h"
#include "tests/cpp/tle_record/support.h"

namespace orv {
namespace {

const std::regex kUuid4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

Epoch after(const TLE& t, double days, TimeSystem system = TimeSystem::UTC) {
  return Epoch(t.keplerian_state.epoch.days_since_1950 + days, system);
}

// Largest position gap over one revolution after `from` (minutes step).
double worst_gap(const TLE& a, const TLE& b, const Epoch& from) {
  double worst = 0.0;
  for (int m = 0; m <= 100; m += 5) {
    Epoch e(from.days_since_1950 + m / 1440.0, TimeSystem::UTC);
    auto sa = a.get_cartesian_state_at_epoch(e), sb = b.get_cartesian_state_at_epoch(e);
    if (!sa || !sb) return INFINITY;
    worst = std::max(worst, test::distance(sa->position, sb->position));
  }
  return worst;
}

TEST(StepToEpoch, ReplacesTheTleByTheReEpochedLines) {
  const TLE original = test::load(test::kIss, "0 ISS (ZARYA)");
  InertialPropagator p(original);
  // Only the day count is used: a TAI epoch is read as UTC.
  const Epoch target = after(original, 1.3, TimeSystem::TAI);
  ASSERT_TRUE(p.step_to_epoch(target).ok());
  const TLE& moved = *p.tle();
  EXPECT_NE(moved.key(), original.key());
  EXPECT_NE(moved.id, original.id);
  EXPECT_TRUE(std::regex_match(moved.id, kUuid4));
  EXPECT_FALSE(moved.name.has_value());
  EXPECT_EQ(moved.keplerian_state.epoch.time_system, TimeSystem::UTC);
  EXPECT_NEAR(moved.keplerian_state.epoch.days_since_1950, target.days_since_1950, 0.5e-8);  // 8 decimals
  EXPECT_EQ(moved.keplerian_state.keplerian_type, KeplerianType::MeanKozaiGP);
  EXPECT_EQ(moved.norad_id, 25544);
  EXPECT_EQ(moved.designator, "98067A");
  const ForceProperties& f = moved.force_properties;
  EXPECT_EQ(f.srp_coefficient, 0.0);
  EXPECT_EQ(f.srp_area, 1.0);
  EXPECT_EQ(f.drag_area, 1.0);
  EXPECT_EQ(f.mass, 1.0);
  EXPECT_NEAR(f.b_star(), original.force_properties.b_star(), 1e-15);
  // Same orbit: the gap is that of the 4-decimal angles of the lines (1e-4 deg ~ 12 m).
  EXPECT_LT(worst_gap(original, moved, target), 0.05);
}

TEST(StepToEpoch, ReleasesTheOldKeyUnlessAnotherHolderHasIt) {
  InertialPropagator alone(test::load(test::kIss));
  const int64_t old_key = alone.tle()->key();
  ASSERT_TRUE(alone.step_to_epoch(after(*alone.tle(), 0.5)).ok());
  EXPECT_FALSE(test::in_tle_store(old_key));
  EXPECT_FALSE(test::in_sgp4(old_key));

  const TLE held = test::load(test::kIss);
  InertialPropagator shared(held);
  ASSERT_TRUE(shared.step_to_epoch(after(held, 0.5)).ok());
  EXPECT_TRUE(test::in_sgp4(held.key()));
}

TEST(StepToEpoch, FailureKeepsTheHeldTle) {
  const TLE decaying = test::load(test::kDecaying);
  InertialPropagator p(decaying);
  auto st = p.step_to_epoch(after(decaying, 2.0));
  ASSERT_FALSE(st.ok());
  EXPECT_FALSE(st.error().empty());
  EXPECT_EQ(p.tle()->key(), decaying.key());
  EXPECT_EQ(p.tle()->id, decaying.id);
}

TEST(CloneAtEpoch, KeepsTheIdentityWithANewKey) {
  const TLE base = test::load(test::kIss, "ISS");
  auto custom = TLE::create("custom-id", base.norad_id, std::string("ISS"), Classification::Secret, "98067A",
                            base.keplerian_state, ForceProperties{0.5, 2.0, 2.2, 3.0, 4.0, 1e-6, 2e-9});
  ASSERT_TRUE(custom.ok()) << custom.error();
  const InertialPropagator p(*custom);
  const Epoch target = after(*custom, 0.75, TimeSystem::TT);
  auto clone = p.clone_at_epoch(target);
  ASSERT_TRUE(clone.ok()) << clone.error();
  const TLE& c = *clone->tle();
  EXPECT_NE(c.key(), custom->key());
  EXPECT_EQ(c.id, "custom-id");
  EXPECT_EQ(c.name, std::optional<std::string>("ISS"));
  EXPECT_EQ(c.norad_id, 25544);
  EXPECT_EQ(c.classification, Classification::Secret);
  EXPECT_EQ(c.designator, "98067A");
  const ForceProperties& f = c.force_properties;
  EXPECT_EQ(f.srp_coefficient, 0.5);
  EXPECT_EQ(f.srp_area, 2.0);
  EXPECT_EQ(f.drag_coefficient, 2.2);
  EXPECT_EQ(f.drag_area, 3.0);
  EXPECT_EQ(f.mass, 4.0);
  EXPECT_EQ(f.mean_motion_dot, 1e-6);
  EXPECT_EQ(f.mean_motion_dot_dot, 2e-9);
  // The state is the mean state at the epoch given, epoch and time system as given.
  auto mean = custom->get_mean_state_at_epoch(target);
  ASSERT_TRUE(mean.ok());
  EXPECT_EQ(c.keplerian_state.epoch.days_since_1950, target.days_since_1950);
  EXPECT_EQ(c.keplerian_state.epoch.time_system, TimeSystem::TT);
  EXPECT_EQ(c.keplerian_state.elements.semi_major_axis, mean->elements.semi_major_axis);
  EXPECT_EQ(c.keplerian_state.elements.mean_anomaly, mean->elements.mean_anomaly);
  EXPECT_EQ(c.keplerian_state.keplerian_type, KeplerianType::MeanKozaiGP);
  // The receiver is unchanged.
  EXPECT_EQ(p.tle()->key(), custom->key());
  EXPECT_EQ(p.tle()->keplerian_state.epoch.days_since_1950, custom->keplerian_state.epoch.days_since_1950);
}

TEST(CloneAtEpoch, FailureGivesTheLibraryText) {
  const InertialPropagator p(test::load(test::kDecaying));
  auto clone = p.clone_at_epoch(after(*p.tle(), 2.0));
  ASSERT_FALSE(clone.ok());
  EXPECT_NE(clone.error().find("22312"), std::string::npos) << clone.error();
}

TEST(Reload, RenewsTheSgp4StateOfTheSameKey) {
  const TLE tle = test::load(test::kMolniya);
  const TLE clone = tle;
  const InertialPropagator p(tle);
  const Epoch e = after(tle, 1.7);
  const auto before = clone.get_cartesian_state_at_epoch(e);
  ASSERT_TRUE(p.reload().ok());
  const auto after_reload = clone.get_cartesian_state_at_epoch(e);
  ASSERT_TRUE(before && after_reload);
  EXPECT_EQ(p.tle()->key(), tle.key());
  EXPECT_EQ(after_reload->position.x, before->position.x);
  EXPECT_EQ(after_reload->velocity.z, before->velocity.z);
}

TEST(Reload, RestoresAStateRemovedElsewhereAndKeepsItWhenTheLoadFails) {
  const TLE tle = test::load(test::kIss);
  const TLE clone = tle;
  const InertialPropagator p(tle);
  const Epoch e = after(tle, 0.3);
  const auto before = clone.get_cartesian_state_at_epoch(e);
  ASSERT_TRUE(before);
  ASSERT_EQ(Sgp4RemoveSat(tle.key()), 0);  // someone else removed the SGP4 state
  ASSERT_TRUE(p.reload().ok());
  ASSERT_TRUE(test::in_sgp4(tle.key()));
  // The element set leaves the store: the load fails naming the key, the state stays.
  ASSERT_EQ(TleRemoveSat(tle.key()), 0);
  auto st = p.reload();
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find(std::to_string(tle.key())), std::string::npos) << st.error();
  const auto kept = clone.get_cartesian_state_at_epoch(e);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->position.x, before->position.x);
}

TEST(Reload, CopiesOnOtherThreadsAlwaysFindAState) {
  // One thread reloads the key over and over while others propagate copies of the TLE
  // (copies share the key): every propagation succeeds and gives the first thread's state.
  // Each worker goes on until it has both made its propagations and seen the reloader
  // finish kReloads reloads after its first propagation, however the threads are scheduled.
  // The deadline only ends a run that cannot get there (a reloader that never runs or
  // hangs); the counts then fail the test.
  constexpr int kWorkers = 4;
  constexpr long kPropagations = 20000, kReloads = 500;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  const TLE tle = test::load(test::kIss);
  const InertialPropagator p(tle);
  const Epoch e = after(tle, 0.3);
  const auto expected = tle.get_cartesian_state_at_epoch(e);
  ASSERT_TRUE(expected);
  std::atomic<bool> done{false};
  std::atomic<long> reloads{0}, failed_reloads{0};
  std::thread reloader([&] {
    while (!done.load()) {
      if (!p.reload().ok()) failed_reloads.fetch_add(1);
      reloads.fetch_add(1);
    }
  });
  std::vector<std::thread> workers;
  std::atomic<long> lost{0}, differ{0};
  std::vector<long> made(kWorkers, 0), reloads_seen(kWorkers, 0);
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w, copy = tle] {
      const long first = reloads.load();
      long k = 0;
      while ((k < kPropagations || reloads.load() - first < kReloads) && std::chrono::steady_clock::now() < deadline) {
        const auto s = copy.get_cartesian_state_at_epoch(e);
        if (!s) {
          lost.fetch_add(1);
        } else if (s->position.x != expected->position.x || s->velocity.z != expected->velocity.z) {
          differ.fetch_add(1);
        }
        ++k;
      }
      made[w] = k;
      reloads_seen[w] = reloads.load() - first;
    });
  for (auto& w : workers) w.join();
  done.store(true);
  reloader.join();
  for (int w = 0; w < kWorkers; ++w) {
    EXPECT_GE(made[w], kPropagations) << "worker " << w;
    EXPECT_GE(reloads_seen[w], kReloads) << "worker " << w;
  }
  EXPECT_EQ(failed_reloads.load(), 0);
  EXPECT_EQ(lost.load(), 0);
  EXPECT_EQ(differ.load(), 0);
}

TEST(WithoutTle, EveryOperationFailsAsOsculating) {
  InertialPropagator p;
  const Epoch e(27000.0, TimeSystem::UTC);
  const std::string text = "Propagation of osculating elements has not been implemented";
  try {
    (void)p.get_cartesian_state_at_epoch(e);
    ADD_FAILURE() << "no panic";
  } catch (const Panic& panic) {
    EXPECT_EQ(panic.what(), text);
  }
  EXPECT_THROW((void)p.get_keplerian_state_at_epoch(e), Panic);
  EXPECT_EQ(p.keplerian_state().error(), text);
  EXPECT_EQ(p.force_properties().error(), text);
  EXPECT_EQ(p.step_to_epoch(e).error(), text);
  EXPECT_EQ(p.clone_at_epoch(e).error(), text);
  EXPECT_EQ(p.reload().error(), "No TLE data to reload");
}

TEST(Equinoctial, XpNativeElementsAgreeWithTheConvertedMeanElements) {
  // An XP set of the ISS (Brouwer mean motion) and the same orbit as a type 2 set: one goes
  // through the library's native XP elements, the other through the Keplerian conversion.
  const TLE gp = test::load(test::kIss);
  KeplerianState brouwer = gp.keplerian_state;
  brouwer.keplerian_type = KeplerianType::MeanBrouwerXP;
  ForceProperties f;
  f.srp_coefficient = 0.0;
  f.drag_coefficient = gp.force_properties.drag_coefficient;
  auto xp = TLE::create("xp", 25544, std::nullopt, Classification::Unclassified, "98067A", brouwer, f);
  brouwer.keplerian_type = KeplerianType::MeanBrouwerGP;
  auto t2 = TLE::create("t2", 25544, std::nullopt, Classification::Unclassified, "98067A", brouwer, f);
  ASSERT_TRUE(xp && t2);
  for (double d : {0.0, 0.4, 2.5}) {
    const Epoch e = after(gp, d);
    auto a = xp->get_equinoctial_elements_at_epoch(e);
    auto b = t2->get_equinoctial_elements_at_epoch(e);
    ASSERT_TRUE(a && b) << d;
    EXPECT_NEAR(a->a_f, b->a_f, 1e-12);
    EXPECT_NEAR(a->a_g, b->a_g, 1e-12);
    EXPECT_NEAR(a->chi, b->chi, 1e-12);
    EXPECT_NEAR(a->psi, b->psi, 1e-12);
    EXPECT_NEAR(std::remainder(a->mean_longitude - b->mean_longitude, 360.0), 0.0, 1e-9);
    EXPECT_NEAR(a->mean_motion, b->mean_motion, 1e-12 * b->mean_motion);
  }
}

}  // namespace
}  // namespace orv
