// The satellite key of a TLE: shared by clones, released with the last holder.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "saalengine/sgp4prop.h"
#include "src/elements/tle.h"
#include "tests/cpp/tle_record/support.h"

namespace orv {
namespace {

// Every propagation in this file uses this one UTC epoch, 0.3 day past 21448.51782528.
const Epoch kLater(21448.51782528 + 0.3, TimeSystem::UTC);

// Copying a TLE shares its key and id, while each fresh load of the same lines gets a new positive
// key and a new id.
TEST(KeyHandle, ClonesShareTheKeyNewLoadsDoNot) {
  const TLE a = test::load(test::kIss);
  const TLE clone = a;
  const TLE b = test::load(test::kIss);
  EXPECT_GT(a.key(), 0);
  EXPECT_EQ(clone.key(), a.key());
  EXPECT_NE(b.key(), a.key());
  EXPECT_NE(b.id, a.id);
  EXPECT_EQ(clone.id, a.id);
}

TEST(KeyHandle, LastHolderRemovesTheSatelliteFromBothLibraries) {
  int64_t key = 0;
  std::optional<TLE> survivor;
  {
    TLE a = test::load(test::kIss);
    key = a.key();
    // The copy keeps the key alive after `a` goes out of scope; removal from both libraries
    // happens only when the last holder, survivor, is reset.
    survivor = a;
    EXPECT_TRUE(test::in_tle_store(key));
    EXPECT_TRUE(test::in_sgp4(key));
  }
  // The clone outlives the TLE it was cloned from and still propagates.
  EXPECT_TRUE(test::in_sgp4(key));
  EXPECT_TRUE(survivor->get_cartesian_state_at_epoch(kLater).ok());
  survivor.reset();
  EXPECT_FALSE(test::in_tle_store(key));
  EXPECT_FALSE(test::in_sgp4(key));
}

// Two loads of the same lines are independent satellites, so dropping one leaves the other's state
// and result bit for bit the same.
TEST(KeyHandle, ReleasingOneLoadLeavesTheOtherPropagating) {
  std::optional<TLE> a = test::load(test::kIss);
  const TLE b = test::load(test::kIss);
  const auto before = b.get_cartesian_state_at_epoch(kLater);
  a.reset();
  const auto after = b.get_cartesian_state_at_epoch(kLater);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->position.x, before->position.x);
  EXPECT_TRUE(test::in_sgp4(b.key()));
}

// Eight threads each make and drop 200 copies while `a` still holds the key, so the shared count
// must never reach zero and the key must still be in both libraries afterwards.
TEST(KeyHandle, ClonesReleasedOnManyThreadsReleaseOnce) {
  const TLE a = test::load(test::kIss);
  const int64_t key = a.key();
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([copy = a] {
        for (int k = 0; k < 200; ++k) {
          TLE again = copy;
          (void)again.get_cartesian_state_at_epoch(kLater);
        }
      });
    }
    for (auto& t : threads) t.join();
  }
  EXPECT_TRUE(test::in_sgp4(key));
  EXPECT_TRUE(test::in_tle_store(key));
}

TEST(KeyHandle, NoHandleMeansKeyZero) {
  TLE bare = test::load(test::kIss);
  // With no handle, key() reports 0 and propagation fails with a non-empty message.
  bare.key_handle.reset();
  EXPECT_EQ(bare.key(), 0);
  auto s = bare.get_cartesian_state_at_epoch(kLater);
  ASSERT_FALSE(s.ok());
  EXPECT_FALSE(s.error().empty());
}

TEST(KeyHandle, RefusedBySgp4LeavesNothingInTheStore) {
  const TLE first = test::load(test::kIss);
  TLE bad = first;
  // The store takes it, SGP4 does not (a Brouwer set: no Kozai conversion of e = 1.5).
  bad.keplerian_state.keplerian_type = KeplerianType::MeanBrouwerGP;
  bad.keplerian_state.elements.eccentricity = 1.5;
  // The error names Sgp4InitSat, showing the failure came after the store accepted the set.
  auto refused = TLE::create(bad.id, bad.norad_id, bad.name, bad.classification, bad.designator, bad.keplerian_state,
                             bad.force_properties);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("Sgp4InitSat"), std::string::npos) << refused.error();
  const TLE next = test::load(test::kIss);
  // Keys are handed out in increasing order, so a later key above first + 1 shows one was used by
  // the refused set, and the loop checks none of those keys stayed in the store.
  ASSERT_GT(next.key(), first.key() + 1);
  for (int64_t k = first.key() + 1; k < next.key(); ++k) EXPECT_FALSE(test::in_tle_store(k)) << k;
}

TEST(KeyHandle, RefusedByTheStoreGivesItsText) {
  TLE bad = test::load(test::kIss);
  bad.keplerian_state.elements.inclination = std::nan("");
  auto refused = TLE::create(bad.id, bad.norad_id, bad.name, bad.classification, bad.designator, bad.keplerian_state,
                             bad.force_properties);
  // A NaN inclination is refused by the store itself, so the error names TleAddSatFrArray and SGP4
  // is never reached.
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("TleAddSatFrArray"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace orv
