/*
 * Finds and interpolates states in an epoch-ordered list. locate_epoch is a binary search by day
 * count with the 1e-10 day tolerance. interval_index and interpolate_state_with_grid use the
 * grid's arithmetic when it is uniform, and that search otherwise. interpolate_state_with_grid
 * clamps requests outside the list to its end states and returns a stored state on a matching
 * epoch. Otherwise it blends the two bracketing states with hermite_interpolate.
 */
#include "src/elements/ephemeris/interpolation.h"

#include <cmath>
#include <cstdint>

#include "src/elements/ephemeris/epoch_order.h"

namespace orv {

namespace {

// Grid steps are in seconds and day counts in days; velocities are km/s, so interval lengths are
// also converted to seconds.
constexpr double kSecondsPerDay = 86400.0;
// 2^-52 day: bracketing states closer than this are treated as one.
constexpr double kMinimumInterval = 2.220446049250313e-16;

// floor(f) as a signed 64-bit integer, saturating at the type's ends; not-a-number gives 0.
std::int64_t saturating_floor(double f) {
  if (std::isnan(f)) return 0;
  const double fl = std::floor(f);
  // The literal rounds to 2^63, so any floor at or past it saturates here instead of reaching a
  // cast whose out-of-range conversion would be undefined.
  if (fl >= 9223372036854775807.0) return INT64_MAX;
  if (fl <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(fl);
}

}  // namespace

// Returns the largest index whose epoch is at or before t, or 0 when t precedes them all or the
// span is empty. Example, epochs 0, 1, 2, 3 and t = 2.5: half 2 moves base to 2, then half 1 fails
// at 3, giving 2.
std::size_t locate_epoch(std::span<const CartesianState> states, double t) {
  std::size_t base = 0;
  std::size_t size = states.size();
  while (size > 1) {
    const std::size_t half = size / 2;
    if (epoch_order::at_or_before(states[base + half].epoch.days_since_1950, t)) base += half;
    size -= half;
  }
  return base;
}

std::size_t interval_index(std::span<const CartesianState> states, const UniformGrid& grid, double x) {
  // Needs at least two states; the result is clamped to last so that index + 1 stays in range.
  const std::size_t last = states.size() - 2;
  if (grid.is_uniform && grid.step && *grid.step / kSecondsPerDay > 0.0) {
    // Example: step 60 s, start 0, x = 150 s gives 2.5 steps, so interval 2.
    const std::int64_t k = saturating_floor((x - grid.start.days_since_1950) / (*grid.step / kSecondsPerDay));
    if (k < 0) return 0;
    return std::min(static_cast<std::size_t>(k), last);
  }
  return std::min(locate_epoch(states, x), last);
}

CartesianState hermite_interpolate(const CartesianState& a, const CartesianState& b, TimeSystem system,
                                   double x) {
  const double ta = a.epoch.days_since_1950;
  const double h = b.epoch.days_since_1950 - ta;
  if (std::fabs(h) < kMinimumInterval) return a;
  // s runs from 0 at a to 1 at b, and the tangents are velocities times dt, the interval in
  // seconds. At s = 0 the basis yields ra and va, and at s = 1 it yields rb and vb.
  const double s = (x - ta) / h;
  const double dt = h * kSecondsPerDay;
  const double s2 = s * s;
  const double s3 = s2 * s;

  const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
  const double h10 = s3 - 2.0 * s2 + s;
  const double h01 = 3.0 * s2 - 2.0 * s3;
  const double h11 = s3 - s2;
  const double d00 = 6.0 * s2 - 6.0 * s;        // d/ds h00 (= -d/ds h01)
  const double d10 = 3.0 * s2 - 4.0 * s + 1.0;  // d/ds h10
  const double d11 = 3.0 * s2 - 2.0 * s;        // d/ds h11

  auto position = [&](double ra, double va, double rb, double vb) {
    return h00 * ra + h10 * dt * va + h01 * rb + h11 * dt * vb;
  };
  auto velocity = [&](double ra, double va, double rb, double vb) {
    // The derivative in s divided by dt; h01's derivative is -d00, so its term folds into d00 (ra
    // - rb).
    return (d00 * (ra - rb) + d10 * dt * va + d11 * dt * vb) / dt;
  };
  const CartesianVector& ra = a.position;
  const CartesianVector& va = a.velocity;
  const CartesianVector& rb = b.position;
  const CartesianVector& vb = b.velocity;
  return CartesianState(Epoch(x, system),
                        CartesianVector(position(ra.x, va.x, rb.x, vb.x), position(ra.y, va.y, rb.y, vb.y),
                                        position(ra.z, va.z, rb.z, vb.z)),
                        CartesianVector(velocity(ra.x, va.x, rb.x, vb.x), velocity(ra.y, va.y, rb.y, vb.y),
                                        velocity(ra.z, va.z, rb.z, vb.z)),
                        ReferenceFrame::TEME);
}

std::optional<CartesianState> interpolate_state_with_grid(std::span<const CartesianState> states,
                                                          TimeSystem system, const UniformGrid& grid, double x) {
  const std::size_t n = states.size();
  if (n == 0) return std::nullopt;
  if (n == 1) return states[0];
  // A request that is not a number has no place in the list (the searches produce one
  // when a Newton step divides by a zero relative speed).
  if (std::isnan(x)) return std::nullopt;
  const CartesianState& first = states.front();
  const CartesianState& last = states.back();
  if (epoch_order::at_or_before(x, first.epoch.days_since_1950)) return first;
  const double t_last = last.epoch.days_since_1950;
  if (x >= t_last || epoch_order::equals(x, t_last)) return last;

  if (grid.is_uniform && grid.step && *grid.step / kSecondsPerDay > 0.0) {
    const double step = *grid.step;
    const double f = (x - grid.start.days_since_1950) / (step / kSecondsPerDay);
    const double r = std::round(f);
    // Grid points: every stored state but a last one that closes a short tail.
    const double points = static_cast<double>(grid.short_tail ? n - 1 : n);
    // A request within kGridToleranceSeconds of a grid point returns that stored state. A last
    // state that closes a short tail lies off the grid, so it is not counted as a point.
    if (step * std::fabs(f - r) <= kGridToleranceSeconds && r >= 0.0 && r < points)
      return states[static_cast<std::size_t>(r)];
    const std::int64_t k = saturating_floor(f);
    if (k < 0) return first;
    if (k >= static_cast<std::int64_t>(n) - 1) return last;
    const auto i = static_cast<std::size_t>(k);
    return hermite_interpolate(states[i], states[i + 1], system, x);
  }

  const std::size_t base = locate_epoch(states, x);
  const CartesianState& at = states[base];
  if (epoch_order::equals(at.epoch.days_since_1950, x)) return at;
  // x lies strictly inside (first, last) here, so 1 <= j < n.
  const std::size_t j = x > at.epoch.days_since_1950 ? base + 1 : base;
  return hermite_interpolate(states[j - 1], states[j], system, x);
}

}  // namespace orv
