// Propagator::mean_elements against propagate: the same mean elements bit for bit and the
// same status (a decay counting as success) over two years on either side of the epoch,
// for orbits whose later terms cannot fail and for orbits where they do: a set decaying
// within the span, and deep-space orbits of eccentricity near 1 whose lunar-solar periodics
// take it past 1 or the semi-latus rectum below zero at some times.
#include <gtest/gtest.h>

#include <cstring>

#include "core/sgp4_model.h"

namespace {

using namespace saalengine::sgp4;

TEST(Sgp4MeanElements, EqualPropagatesMeanElementsAndStatus) {
  const struct {
    const char* name;
    Elements el;
    bool fails;  // some times fail
  } cases[] = {
      {"leo", {26000.5, 15.5, false, 0.0006, 51.64, 120.0, 80.0, 280.0, 3.0e-4}, false},
      {"decaying", {26000.5, 16.2, false, 0.0002, 28.5, 10.0, 20.0, 30.0, 8.0e-4}, true},
      {"deep_e_0.3", {26000.5, 3.8, false, 0.3, 28.5, 40.0, 170.0, 30.0, 1.0e-4}, false},
      {"molniya", {26000.5, 2.006, false, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-4}, false},
      {"geo", {26000.5, 1.0027, false, 0.0003, 0.05, 80.0, 300.0, 48.0, 0.0}, false},
      {"retrograde_e_0.9", {26000.5, 1.0, true, 0.9, 179.0, 0.0, 0.0, 0.0, 0.0}, false},
      {"elliptic_drag", {26000.5, 11.0, true, 0.6, 10.0, 0.0, 0.0, 0.0, 1.0e-2}, false},
      {"e_0.99", {26000.5, 2.0, true, 0.99, 63.4, 10.0, 20.0, 30.0, 0.0}, true},
      {"e_0.995", {26000.5, 0.5, true, 0.995, 63.4, 10.0, 20.0, 30.0, 0.0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Propagator p;
    ASSERT_EQ(Propagator::init(c.el, &p), kOk);
    int failures = 0;
    for (int i = -1000; i <= 1000; ++i) {
      const double t = i * 1051.37;
      double r[3], v[3];
      MeanElements want{}, got{};
      int rc = p.propagate(t, r, v, &want);
      if (rc == kDecayed) rc = kOk;
      failures += rc != kOk;
      ASSERT_EQ(p.mean_elements(t, &got), rc) << "t " << t;
      ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "t " << t;
    }
    EXPECT_EQ(failures > 0, c.fails) << failures;
  }
}

}  // namespace
