// Failure statuses and texts of libsgp4prop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support.h"

namespace {
using namespace sgp4prop_test;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Element sets SGP4 refuses at initialisation: the status is non-zero, the text names the
// key, the satellite and the condition, and nothing is initialised under the key.
TEST(Sgp4PropErrors, RefusedElementSets) {
  struct Case {
    const char* name;
    int field;
    double value;
    const char* condition;
  };
  const Case cases[] = {
      {"eccentricity 1.2", 22, 1.2, "eccentricity"},
      {"eccentricity 1", 22, 1.0, "eccentricity"},
      {"negative mean motion", 25, -15.0, "mean motion"},
      {"zero mean motion", 25, 0.0, "mean motion"},
  };
  const MeanSet m{26000.25, 15.2, 0.002, 51.6, 40.0, 70.0, 10.0, 1.0e-4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementSet set = type2_set(m, 43210);
    set.xa[c.field] = c.value;
    const int64_t key = TleAddSatFrArray(set.xa.data(), set.xs.c_str());
    ASSERT_GT(key, 0);
    EXPECT_NE(Sgp4InitSat(key), 0);
    const std::string text = last_error();
    EXPECT_TRUE(contains(text, "Sgp4InitSat")) << text;
    EXPECT_TRUE(contains(text, "key " + std::to_string(key))) << text;
    EXPECT_TRUE(contains(text, "satellite 43210")) << text;
    EXPECT_TRUE(contains(text, c.condition)) << text;
    double r[3], v[3];
    EXPECT_NE(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50, r, v), 0);
    EXPECT_TRUE(contains(last_error(), "no satellite is initialised")) << last_error();
    TleRemoveSat(key);
  }
}

// A low, high-drag orbit decays: propagation far enough ahead fails with a decay status and
// text, with zero (never NaN) outputs, while the epoch still propagates.
TEST(Sgp4PropErrors, DecayedOrbit) {
  const MeanSet m{26000.25, 16.2, 0.001, 51.6, 40.0, 70.0, 10.0, 5.0e-3};
  const int64_t key = load(type2_set(m, 45678));
  ASSERT_GT(key, 0) << last_error();
  double r[3], v[3];
  EXPECT_EQ(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50, r, v), 0);
  EXPECT_NE(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50 + 30.0, r, v), 0);
  const std::string text = last_error();
  EXPECT_TRUE(contains(text, "satellite 45678")) << text;
  EXPECT_TRUE(contains(text, "key " + std::to_string(key))) << text;
  EXPECT_TRUE(contains(text, "decayed") || contains(text, "eccentricity") ||
              contains(text, "mean motion"))
      << text;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(r[k], 0.0);
    EXPECT_EQ(v[k], 0.0);
  }
  Array all{};
  EXPECT_NE(Sgp4PropAll(key, 0, 30.0 * 1440.0, all.data()), 0);
  for (double x : all) EXPECT_EQ(x, 0.0);
  double eq[6], rates[6];
  EXPECT_NE(XpGetNativeElts(key, m.epoch_ds50 + 30.0, eq, rates), 0);
  char l1[SAAL_TEXT_LEN + 1], l2[SAAL_TEXT_LEN + 1];
  EXPECT_NE(Sgp4ReepochTLE(key, m.epoch_ds50 + 30.0, l1, l2), 0);
  EXPECT_EQ(l1[0], '\0');
  release(key);
}

// An orbit whose perigee lies below the surface is accepted (as by the published algorithm)
// and reported as decayed wherever the radius is below one Earth radius, here at perigee.
TEST(Sgp4PropErrors, SubSurfacePerigeeIsReportedAsDecayed) {
  const MeanSet m{26000.25, 16.0, 0.05, 51.6, 40.0, 70.0, 0.0, 1.0e-4};
  const int64_t key = load(type2_set(m, 45679));
  ASSERT_GT(key, 0) << last_error();
  double r[3], v[3];
  EXPECT_NE(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50, r, v), 0);
  const std::string text = last_error();
  EXPECT_TRUE(contains(text, "decayed")) << text;
  EXPECT_TRUE(contains(text, "satellite 45679")) << text;
  // Half a revolution later, at apogee, the state exists.
  EXPECT_EQ(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50 + 0.5 / 16.0, r, v), 0) << last_error();
  release(key);
}

TEST(Sgp4PropErrors, UnknownAndRemovedKeys) {
  double r[3], v[3], eq[6], rates[6];
  Array all{};
  char l1[SAAL_TEXT_LEN + 1], l2[SAAL_TEXT_LEN + 1];
  const int64_t never = 987654;
  EXPECT_NE(Sgp4InitSat(never), 0);
  EXPECT_TRUE(contains(last_error(), "no element set is loaded under key 987654"))
      << last_error();
  EXPECT_NE(Sgp4PropDs50UtcPosVel(never, 26000.0, r, v), 0);
  EXPECT_TRUE(contains(last_error(), "Sgp4PropDs50UtcPosVel: no satellite is initialised under key 987654"))
      << last_error();
  EXPECT_NE(Sgp4PropAll(never, 1, 26000.0, all.data()), 0);
  EXPECT_TRUE(contains(last_error(), "Sgp4PropAll")) << last_error();
  EXPECT_NE(XpGetNativeElts(never, 26000.0, eq, rates), 0);
  EXPECT_TRUE(contains(last_error(), "XpGetNativeElts")) << last_error();
  EXPECT_NE(Sgp4ReepochTLE(never, 26000.0, l1, l2), 0);
  EXPECT_TRUE(contains(last_error(), "Sgp4ReepochTLE")) << last_error();
  EXPECT_NE(Sgp4RemoveSat(never), 0);
  EXPECT_TRUE(contains(last_error(), "Sgp4RemoveSat")) << last_error();
  EXPECT_NE(Sgp4PropDs50UtcPosVel(-3, 26000.0, r, v), 0);

  // Removed from SGP4 (the element set itself stays in the TLE store).
  const MeanSet m{26000.25, 15.2, 0.002, 51.6, 40.0, 70.0, 10.0, 1.0e-4};
  const int64_t key = load(type2_set(m));
  ASSERT_GT(key, 0);
  EXPECT_EQ(Sgp4RemoveSat(key), 0);
  EXPECT_NE(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50, r, v), 0);
  EXPECT_TRUE(contains(last_error(), "no satellite is initialised under key " +
                                         std::to_string(key)))
      << last_error();
  EXPECT_NE(Sgp4RemoveSat(key), 0);
  EXPECT_EQ(Sgp4InitSat(key), 0);  // re-initialised from the store
  EXPECT_EQ(Sgp4PropDs50UtcPosVel(key, m.epoch_ds50, r, v), 0);
  release(key);
}

TEST(Sgp4PropErrors, InvalidArguments) {
  const MeanSet m{26000.25, 15.2, 0.002, 51.6, 40.0, 70.0, 10.0, 1.0e-4};
  const int64_t key = load(type2_set(m));
  ASSERT_GT(key, 0);
  Array all{};
  EXPECT_NE(Sgp4PropAll(key, 2, 0.0, all.data()), 0);
  EXPECT_TRUE(contains(last_error(), "time type 2")) << last_error();
  double r[3], v[3];
  EXPECT_NE(Sgp4PropDs50UtcPosVel(key, NAN, r, v), 0);
  EXPECT_TRUE(contains(last_error(), "not a finite number")) << last_error();
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(std::isnan(r[k]));
  EXPECT_NE(Sgp4PropAll(key, 0, 0.0, nullptr), 0);
  release(key);
}

}  // namespace
