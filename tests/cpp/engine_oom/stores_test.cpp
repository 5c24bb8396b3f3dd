// Out of memory in the element-set store and the SGP4 satellites: every allocation a call
// makes is refused in turn; the call returns its error status with "<function>: out of
// memory", nothing half-made is left behind, what was held stays, and the engine answers
// as before once memory is back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_fail.h"
#include "saalengine/dllmain.h"
#include "saalengine/sgp4prop.h"
#include "saalengine/tle.h"

namespace {

using Array = std::array<double, 64>;
constexpr int kInternalError = 107;
const std::string kOom = ": out of memory";

const char kIss1[] = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const char kIss2[] = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

Array iss() {
  Array xa{};
  char xs[SAAL_TEXT_LEN + 1];
  EXPECT_EQ(TleLinesToArray(kIss1, kIss2, xa.data(), xs), 0) << oom::last_error();
  return xa;
}

// A geostationary set with radiation pressure (type 4): resonant, so propagating it grows
// both kept integrations (resonance and pressure nodes).
Array geo_with_srp() {
  Array xa{};
  xa[0] = 90002;
  xa[1] = 26000.25;
  xa[5] = 4;
  xa[20] = 5.0;
  xa[21] = 80.0;
  xa[22] = 0.001;
  xa[23] = 300.0;
  xa[24] = 48.0;
  xa[25] = 1.0027;
  xa[38] = 0.5;
  return xa;
}

// An osculating set (type 6) converted at initialisation.
Array osculating() {
  Array xa{};
  xa[0] = 90006;
  xa[1] = 26000.25;
  xa[5] = 6;
  xa[20] = 63.4;
  xa[21] = 250.0;
  xa[22] = 0.7;
  xa[23] = 270.0;
  xa[24] = 10.0;
  xa[25] = 2.006;
  return xa;
}

int64_t add(const Array& xa) {
  const int64_t key = TleAddSatFrArray(xa.data(), "U08001A");
  EXPECT_GT(key, 0) << oom::last_error();
  return key;
}

int64_t add_and_init(const Array& xa) {
  const int64_t key = add(xa);
  EXPECT_EQ(Sgp4InitSat(key), 0) << oom::last_error();
  return key;
}

// Sgp4PropAll at t minutes from epoch; status and output.
struct Prop {
  int rc;
  Array out;
};
Prop prop(int64_t key, double t_min) {
  Prop p{-1, {}};
  p.rc = Sgp4PropAll(key, 0, t_min, p.out.data());
  return p;
}

TEST(OutOfMemory, TleAddSatFrArrayAddsWholeSetsOrNothing) {
  const Array xa = iss();
  // Enough additions for the store's index to grow several times.
  for (int i = 0; i < 40; ++i) {
    int64_t next = 0;
    const long allocs = oom::sweep(
        [&] {
          next = DllNewKey() + 1;
          return TleAddSatFrArray(xa.data(), "U98067A");
        },
        [&](int64_t key, bool failed, long n) {
          SCOPED_TRACE(::testing::Message() << "addition " << i << ", " << n << " allowed");
          Array got{};
          if (failed) {
            EXPECT_EQ(key, 0);
            EXPECT_EQ(oom::last_error(), "TleAddSatFrArray" + kOom);
            EXPECT_NE(TleGetSatArrays(next, got.data(), nullptr), 0) << "a half-added set";
          } else {
            ASSERT_EQ(key, next);
            ASSERT_EQ(TleGetSatArrays(key, got.data(), nullptr), 0);
            EXPECT_EQ(got, xa);
          }
        });
    EXPECT_GT(allocs, 0);
  }
}

TEST(OutOfMemory, Sgp4InitSatOnAHeldKeyKeepsItsState) {
  struct Case {
    const char* name;
    Array xa;
    double t_min;
  };
  const Case cases[] = {{"sgp4", iss(), 1000.0},
                        {"radiation pressure", geo_with_srp(), 20.0 * 1440.0},
                        {"osculating", osculating(), 3000.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t key = add_and_init(c.xa);
    const Prop want = prop(key, c.t_min);
    ASSERT_EQ(want.rc, 0) << oom::last_error();
    const long allocs = oom::sweep([&] { return Sgp4InitSat(key); },
                                   [&](int rc, bool failed, long n) {
                                     SCOPED_TRACE(n);
                                     if (failed && rc != 0) {
                                       EXPECT_EQ(rc, kInternalError);
                                       EXPECT_EQ(oom::last_error(), "Sgp4InitSat" + kOom);
                                     } else {
                                       EXPECT_EQ(rc, 0) << oom::last_error();
                                     }
                                     const Prop got = prop(key, c.t_min);
                                     EXPECT_EQ(got.rc, 0) << oom::last_error();
                                     EXPECT_EQ(got.out, want.out);
                                   });
    EXPECT_GT(allocs, 0);
  }
}

TEST(OutOfMemory, SatellitesComeAndGoWhole) {
  // New keys: a failed initialisation leaves no satellite; enough of them for the key table
  // to grow. Then removal needs no memory at all, as the table shrinks again.
  const Array xa = iss();
  const Prop want = [&] {
    const int64_t k = add_and_init(xa);
    return prop(k, 500.0);
  }();
  std::vector<int64_t> keys;
  for (int i = 0; i < 60; ++i) {
    const int64_t key = add(xa);
    keys.push_back(key);
    oom::sweep([&] { return Sgp4InitSat(key); },
               [&](int rc, bool failed, long n) {
                 SCOPED_TRACE(::testing::Message() << "key " << i << ", " << n << " allowed");
                 const std::string text = oom::last_error();
                 const Prop got = prop(key, 500.0);
                 if (failed && rc != 0) {
                   EXPECT_EQ(rc, kInternalError);
                   EXPECT_EQ(text, "Sgp4InitSat" + kOom);
                   EXPECT_EQ(got.rc, 101) << "a half-made satellite";
                 } else {
                   EXPECT_EQ(rc, 0) << oom::last_error();
                   EXPECT_EQ(got.out, want.out);
                 }
               });
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    oom::arm(0);
    const int rc = Sgp4RemoveSat(keys[i]);
    oom::disarm();
    EXPECT_EQ(rc, 0) << oom::last_error();
    EXPECT_EQ(prop(keys[i], 500.0).rc, 101);
    if (i + 1 < keys.size()) {
      EXPECT_EQ(prop(keys.back(), 500.0).out, want.out);
    }
  }
  const int64_t again = add_and_init(xa);
  EXPECT_EQ(prop(again, 500.0).out, want.out);
}

// The outputs of one propagation entry point.
struct Output {
  int rc = -1;
  Array a{};  // numbers written (zero where the function writes none)
  char line1[SAAL_TEXT_LEN + 1] = {};
  char line2[SAAL_TEXT_LEN + 1] = {};
  bool operator==(const Output& o) const {
    return rc == o.rc && a == o.a && std::strcmp(line1, o.line1) == 0 &&
           std::strcmp(line2, o.line2) == 0;
  }
};

TEST(OutOfMemory, PropagationFailsCleanlyWhileTheKeptIntegrationsGrow) {
  constexpr double kEpoch = 26000.25;
  struct Case {
    const char* fn;
    Output (*call)(int64_t key, double ds50);
  };
  const Case cases[] = {
      {"Sgp4PropAll",
       [](int64_t key, double ds50) {
         Output o;
         o.rc = Sgp4PropAll(key, 1, ds50, o.a.data());
         return o;
       }},
      {"Sgp4PropDs50UtcPosVel",
       [](int64_t key, double ds50) {
         Output o;
         o.rc = Sgp4PropDs50UtcPosVel(key, ds50, o.a.data(), o.a.data() + 3);
         return o;
       }},
      {"XpGetNativeElts",
       [](int64_t key, double ds50) {
         Output o;
         o.rc = XpGetNativeElts(key, ds50, o.a.data(), o.a.data() + 6);
         return o;
       }},
      {"Sgp4ReepochTLE",
       [](int64_t key, double ds50) {
         Output o;
         o.rc = Sgp4ReepochTLE(key, ds50, o.line1, o.line2);
         return o;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fn);
    for (double days : {400.0, -150.0}) {
      // The reference from a satellite of its own, then the same call on a fresh one whose
      // kept integrations grow under the failures.
      const Output want = c.call(add_and_init(geo_with_srp()), kEpoch + days);
      ASSERT_EQ(want.rc, 0) << oom::last_error();
      const int64_t key = add_and_init(geo_with_srp());
      const long allocs = oom::sweep(
          [&] { return c.call(key, kEpoch + days); },
          [&](const Output& got, bool failed, long n) {
            SCOPED_TRACE(::testing::Message() << days << " days, " << n << " allowed");
            if (failed) {
              const std::string text = oom::last_error();
              EXPECT_EQ(got.rc, kInternalError) << text;
              EXPECT_EQ(text.rfind(std::string(c.fn) + ": ", 0), 0u) << text;
              EXPECT_TRUE(text.ends_with(kOom)) << text;
              EXPECT_EQ(got, Output{kInternalError}) << "outputs not cleared";
            } else {
              EXPECT_EQ(got, want) << oom::last_error();
            }
          });
      EXPECT_GT(allocs, 0);
    }
  }
}

}  // namespace
