// Observation holds finite values only: construction refuses a day count, an observer
// position component or a measured value that is not finite, naming it, and each setter
// refuses one and leaves the observation as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "src/estimation/observation/observation.h"

namespace {

using orv::CartesianVector;
using orv::Epoch;
using orv::Observation;
using orv::Sensor;
using orv::TimeSystem;
using orv::TopocentricElements;

constexpr double kEpoch = 27089.5;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Every component is finite and non-zero, so any refusal comes from the spoiled field.
const CartesianVector kSite(-2500.0, 4500.0, 3600.0);

// A valid baseline: epoch in UTC, right ascension 10 and declination 20, with the site used as the
// TEME observer position.
struct Inputs {
  Epoch epoch{kEpoch, TimeSystem::UTC};
  TopocentricElements measured{10.0, 20.0};
  CartesianVector site = kSite;
};

// Every optional measurement is filled, so the baseline also passes range, range-rate and both
// angular-rate checks.
Inputs full() {
  Inputs in;
  in.measured.range = 800.0;
  in.measured.range_rate = -1.5;
  in.measured.right_ascension_rate = 0.01;
  in.measured.declination_rate = -0.02;
  return in;
}

TEST(ObservationFinite, ConstructionRefusesByName) {
  const struct {
    std::function<void(Inputs&, double)> spoil;
    std::string field;
  } fields[] = {
      {[](Inputs& in, double v) { in.epoch.days_since_1950 = v; }, "epoch"},
      {[](Inputs& in, double v) { in.site.x = v; }, "observer_teme_position.x"},
      {[](Inputs& in, double v) { in.site.y = v; }, "observer_teme_position.y"},
      {[](Inputs& in, double v) { in.site.z = v; }, "observer_teme_position.z"},
      {[](Inputs& in, double v) { in.measured.set_right_ascension(v); }, "right_ascension"},
      {[](Inputs& in, double v) { in.measured.set_declination(v); }, "declination"},
      {[](Inputs& in, double v) { in.measured.range = v; }, "range"},
      {[](Inputs& in, double v) { in.measured.range_rate = v; }, "range_rate"},
      {[](Inputs& in, double v) { in.measured.right_ascension_rate = v; }, "right_ascension_rate"},
      {[](Inputs& in, double v) { in.measured.declination_rate = v; }, "declination_rate"},
  };
  {
    // The unspoiled inputs must succeed, or the refusals below could come from something other
    // than the spoiled field.
    const Inputs in = full();
    ASSERT_TRUE(Observation::create(Sensor(0.01), in.epoch, in.measured, in.site).ok());
  }
  for (const auto& f : fields) {
    // Each of the ten fields gets NaN, +inf and -inf, so there are 30 refusals in all.
    for (const double bad : {kNan, kInf, -kInf}) {
      SCOPED_TRACE(f.field + " = " + std::to_string(bad));
      Inputs in = full();
      f.spoil(in, bad);
      const auto o = Observation::create(Sensor(0.01), in.epoch, in.measured, in.site);
      ASSERT_FALSE(o.ok());
      // Only the prefix is checked: the field name followed by "must be a finite".
      EXPECT_EQ(o.error().rfind(f.field + " must be a finite", 0), 0u) << o.error();
    }
  }
}

TEST(ObservationFinite, SettersRefuseAndChangeNothing) {
  const Inputs in = full();
  auto made = Observation::create(Sensor(0.01), in.epoch, in.measured, in.site);
  ASSERT_TRUE(made.ok());
  Observation& o = *made;
  const struct {
    std::function<orv::Status(Observation&, double)> set;
    std::string field;
  } setters[] = {
      {[](Observation& x, double v) { return x.set_right_ascension(v); }, "right_ascension"},
      {[](Observation& x, double v) { return x.set_declination(v); }, "declination"},
      {[](Observation& x, double v) { return x.set_range(v); }, "range"},
      {[](Observation& x, double v) { return x.set_range_rate(v); }, "range_rate"},
  };
  for (const auto& s : setters) {
    for (const double bad : {kNan, kInf, -kInf}) {
      SCOPED_TRACE(s.field + " = " + std::to_string(bad));
      const auto st = s.set(o, bad);
      ASSERT_FALSE(st.ok());
      // The exact text ends with nan, inf or -inf, according to the value refused.
      EXPECT_EQ(st.error(), s.field + " must be a finite number, got " + (std::isnan(bad) ? "nan" : bad > 0 ? "inf" : "-inf"));
      const TopocentricElements& m = o.observed_teme_topocentric();
      // After each refusal every value still equals the full() baseline, so a setter checks before
      // it writes anything.
      EXPECT_EQ(m.right_ascension(), 10.0);
      EXPECT_EQ(m.declination(), 20.0);
      EXPECT_EQ(m.range, std::optional<double>(800.0));
      EXPECT_EQ(m.range_rate, std::optional<double>(-1.5));
      // The cached direction must still be the one built from 10, 20, so a refused angle must not
      // recompute it either.
      const CartesianVector u = orv::unit_direction(10.0, 20.0);
      EXPECT_EQ(m.observed_direction().x, u.x);
      EXPECT_EQ(m.observed_direction().z, u.z);
    }
  }
  // Finite values and absent ones are taken.
  EXPECT_TRUE(o.set_range(std::nullopt).ok());
  EXPECT_FALSE(o.observed_teme_topocentric().range.has_value());
  // A finite declination near the pole is taken and read back exactly.
  EXPECT_TRUE(o.set_declination(-89.5).ok());
  EXPECT_EQ(o.observed_teme_topocentric().declination(), -89.5);
}

}  // namespace
