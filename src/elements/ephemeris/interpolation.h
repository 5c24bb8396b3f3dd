// State lookup inside an epoch-sorted list of TEME states: the bookkeeping of a uniform
// time grid, the binary search of a day count, and cubic Hermite interpolation between two
// neighbouring states. These functions read the list and the grid as they are given; the
// store (ephemeris.h) and the encounter searches call them while they hold the read locks.
// None of them allocates.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "src/elements/cartesian_state.h"
#include "src/time/epoch.h"

namespace orv {

// Spacing bookkeeping of a stored list.
//   step:       spacing of the stored states (s); absent until two states are stored,
//               positive whenever present.
//   start:      epoch of the first stored state (kept current while is_uniform holds).
//   is_uniform: true while every neighbouring spacing equals step (within 8.64e-6 s),
//               except that the last one may be shorter; false once a check fails, and
//               never true again afterwards.
//   short_tail: the last spacing is shorter than step (an ephemeris that ends at the end
//               of a span that is not a whole number of steps).
// On such a grid stored state k lies at start + k x step for every k but the last, so the
// index of a day count is found by one division.
struct UniformGrid {
  std::optional<double> step;
  Epoch start;
  bool is_uniform = true;
  bool short_tail = false;
};

// Largest difference (s) between a neighbouring spacing and the grid step, and between a
// request and a grid point, for either to count as on the grid: 1e-10 day.
inline constexpr double kGridToleranceSeconds = 8.64e-6;

// Index of the day count t in a non-empty list sorted by epoch: the last index whose
// epoch lies at or before t within the epoch tolerance, found by halving
// (base := 0, size := n; while size > 1 probe base + size/2). 0 when t lies before all.
std::size_t locate_epoch(std::span<const CartesianState> states, double t);

// The index k of the interval [k, k + 1] of a list of at least two states that holds the
// day count x (0 before the first interval, n - 2 after the last): one division on a
// uniform grid, else locate_epoch.
std::size_t interval_index(std::span<const CartesianState> states, const UniformGrid& grid, double x);

// Cubic Hermite interpolation of position and velocity between two states.
//   a, b:   bracketing states (km, km/s); their day counts t_a, t_b.
//   system: time system given to the result.
//   x:      requested day count.
// With H = t_b - t_a (days), s = (x - t_a)/H and dt = 86400 H (s), the basis
//   h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = 3s^2 - 2s^3, h11 = s^3 - s^2
// gives r = h00 r_a + h10 dt v_a + h01 r_b + h11 dt v_b and, differentiated,
// v = ((6s^2 - 6s)(r_a - r_b) + (3s^2 - 4s + 1) dt v_a + (3s^2 - 2s) dt v_b) / dt.
// The result is a TEME state at (x, system). When |H| < 2^-52 day, a is returned unchanged.
// Reference: Burden & Faires, "Numerical Analysis", sect. 3.4 (Hermite interpolation).
CartesianState hermite_interpolate(const CartesianState& a, const CartesianState& b, TimeSystem system,
                                   double x);

// The state of the list at day count x (system: the requested time system).
//   - no state: none; one state: that state, unchanged;
//   - x not a number: none;
//   - x at or before the first epoch, or at or after the last (epoch tolerance): the first
//     or last state, unchanged (its own epoch);
//   - on a uniform grid (is_uniform, step present and positive): the fractional index
//     f = (x - start)/(step/86400); a request within 8.64e-6 s of grid point round(f) gets
//     that stored state unchanged, otherwise Hermite between states floor(f) and
//     floor(f) + 1 (first or last state when that pair does not exist). With a short tail
//     the last state is not a grid point; a request between it and the state before lies
//     inside that grid interval and is interpolated between the two;
//   - otherwise: binary search; a stored state equal to x within the tolerance is
//     returned unchanged, else Hermite between the two neighbours.
std::optional<CartesianState> interpolate_state_with_grid(std::span<const CartesianState> states,
                                                          TimeSystem system, const UniformGrid& grid, double x);

}  // namespace orv
