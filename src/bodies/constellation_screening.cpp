#include "src/bodies/constellation_screening.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "src/events/separation_bound.h"
#include "src/lib/thread_pool.h"


namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Widening of the distance: relative to the largest coordinate magnitude (float rounding of
// storage, differences and subdivision) and absolute (km).
constexpr double kRelativeMargin = 4e-6;
constexpr double kAbsoluteMargin = 1e-3;
// Intervals tested at once (one 256-bit vector, or two of 128 bits).
constexpr std::size_t kLanes = 8;
// Undecided-interval flags of up to this many intervals live on the stack.
constexpr std::size_t kStackIntervals = 2048;

// Rows of one block: positions x, y, z (K + 1 values), second control points x, y, z and
// third control points x, y, z (K values each), and each interval's interpolation error
// bound (K values, rounded up); every row `stride` floats long.
enum Row : std::size_t { kPx, kPy, kPz, kC1x, kC1y, kC1z, kC2x, kC2y, kC2z, kErr, kRows };

// The vector helpers below never cross a call boundary (they are inlined into each target
// version), so the note on the calling convention of 256-bit vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));
typedef int LaneMask __attribute__((vector_size(kLanes * sizeof(int))));

// An AVX2 version and a default one, chosen when the library loads. GCC only: clang (the
// fuzzing build) refuses the 256-bit values that the helpers below pass within the AVX2
// version, and builds the default version alone.
#if defined(__clang__)
#define ORV_SCREENING_CLONES
#else
#define ORV_SCREENING_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// Flags (non-zero) in undecided[k] the intervals k < `intervals` whose separation box lies
// within `reach` plus both intervals' error bounds of the origin (a value that is not a
// number counts as not within); true when there is one. kLanes intervals per step; the rows
// are padded so that every load stays inside the block, and `undecided` holds the intervals
// rounded up to kLanes.
ORV_SCREENING_CLONES bool flag_undecided(const float* a, const float* b, std::size_t stride,
                                         std::size_t intervals, float reach, int* undecided) {
  // Helpers written here are compiled for each target version.
  auto load = [](const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  auto lane_min = [](Lanes x, Lanes y) { return y < x ? y : x; };
  auto lane_max = [](Lanes x, Lanes y) { return x < y ? y : x; };
  LaneMask any = {};
  LaneMask index;
  for (std::size_t l = 0; l < kLanes; ++l) index[l] = static_cast<int>(l);
  const Lanes zero = {};
  for (std::size_t k = 0; k < intervals; k += kLanes, index += static_cast<int>(kLanes)) {
    Lanes box2 = zero;
    for (std::size_t x = 0; x < 3; ++x) {
      const std::size_t p = (kPx + x) * stride + k, c1 = (kC1x + x) * stride + k, c2 = (kC2x + x) * stride + k;
      const Lanes q0 = load(a + p) - load(b + p);
      const Lanes q3 = load(a + p + 1) - load(b + p + 1);
      const Lanes q1 = load(a + c1) - load(b + c1);
      const Lanes q2 = load(a + c2) - load(b + c2);
      const Lanes lo = lane_min(lane_min(q0, q1), lane_min(q2, q3));
      const Lanes hi = lane_max(lane_max(q0, q1), lane_max(q2, q3));
      const Lanes g = lane_max(lane_max(lo, -hi), zero);
      box2 += g * g;
    }
    const Lanes widened = reach + load(a + kErr * stride + k) + load(b + kErr * stride + k);
    const LaneMask flags = (box2 <= widened * widened) & (index < static_cast<int>(intervals));
    std::memcpy(undecided + k, &flags, sizeof flags);
    any |= flags;
  }
  int found = 0;
  for (std::size_t l = 0; l < kLanes; ++l) found |= any[l];
  return found != 0;
}

// Floats per coordinate row of a block of K intervals: K rounded up to kLanes, plus kLanes
// (the loads of the positions one interval further stay inside the row).
std::size_t stride_of(std::size_t intervals) { return (intervals + kLanes - 1) / kLanes * kLanes + kLanes; }

}  // namespace

ApproachFilter::ApproachFilter(std::span<const Ephemeris> ephemerides,
                               std::span<const InterpolationError* const> errors)
    : ephemerides_(ephemerides.begin(), ephemerides.end()) {
  const std::size_t n = ephemerides.size();
  tracks_.resize(n);
  // Block sizes (0: fewer than two states, not filtered) and places.
  std::vector<std::size_t> intervals(n, 0), offsets(n, 0);
  std::size_t total = 0;
  for (std::size_t e = 0; e < n; ++e) {
    const std::size_t states = ephemerides[e].get_number_of_states();
    if (states < 2) continue;
    intervals[e] = states - 1;
    offsets[e] = total;
    total += kRows * stride_of(intervals[e]);
  }
  // Left uninitialised here: each block is written whole, padding included, by the unit of
  // work that owns it (so the pages are first touched by the threads that fill them).
  data_.reset(new float[total]);

  // Each ephemeris fills its own block under its read locks, on the pool.
  std::vector<std::vector<double>> epochs(n);
  std::vector<double> largest(n, 0.0);
  std::vector<char> usable(n, 0);
  std::vector<const InterpolationError*> errors_of(n, nullptr);
  pool::parallel_for(n, [&](std::size_t e) {
    if (intervals[e] == 0) return;
    EphemerisPairReader lock(ephemerides[e], ephemerides[e]);
    const auto states = lock.first().states;
    // The store may have grown since it was counted: keep the counted states only when it
    // still holds exactly those.
    if (states.size() != intervals[e] + 1) return;
    const std::size_t k_end = intervals[e];
    const std::size_t stride = stride_of(k_end);
    float* out = data_.get() + offsets[e];
    std::fill(out, out + kRows * stride_of(intervals[e]), 0.0f);
    auto& t = epochs[e];
    t.resize(states.size());
    for (std::size_t k = 0; k < states.size(); ++k) t[k] = states[k].epoch.days_since_1950;
    bool finite = true;
    double big = 0.0;
    auto put = [&](Row row, std::size_t k, double v) {
      const float f = static_cast<float>(v);
      if (!std::isfinite(v) || !std::isfinite(f)) finite = false;
      big = std::fmax(big, std::fabs(v));
      out[row * stride + k] = f;
    };
    for (std::size_t k = 0; k <= k_end; ++k) {
      const auto& r = states[k].position;
      put(kPx, k, r.x), put(kPy, k, r.y), put(kPz, k, r.z);
    }
    for (std::size_t k = 0; k < k_end; ++k) {
      const double third = (t[k + 1] - t[k]) * kSecondsPerDay / 3.0;
      const auto& r0 = states[k].position;
      const auto& v0 = states[k].velocity;
      const auto& r1 = states[k + 1].position;
      const auto& v1 = states[k + 1].velocity;
      put(kC1x, k, r0.x + third * v0.x), put(kC1y, k, r0.y + third * v0.y), put(kC1z, k, r0.z + third * v0.z);
      put(kC2x, k, r1.x - third * v1.x), put(kC2y, k, r1.y - third * v1.y), put(kC2z, k, r1.z - third * v1.z);
    }
    // Error bounds, rounded up (an infinite one keeps every interval of the pair).
    const InterpolationError* error = e < errors.size() && errors[e] && errors[e]->fits(states.size()) ? errors[e] : nullptr;
    for (std::size_t k = 0; k < k_end && error; ++k) out[kErr * stride + k] = error->bounds[k];
    errors_of[e] = error;
    usable[e] = finite ? 1 : 0;
    largest[e] = big;
  });

  // Ephemerides stored on the same epochs form a group.
  std::map<std::vector<double>, int> group_of_epochs;
  double biggest = 0.0;
  for (std::size_t e = 0; e < n; ++e) {
    if (!usable[e]) continue;
    biggest = std::fmax(biggest, largest[e]);
    const auto [it, inserted] = group_of_epochs.emplace(std::move(epochs[e]), static_cast<int>(groups_.size()));
    if (inserted) groups_.push_back(Group{intervals[e], stride_of(intervals[e])});
    tracks_[e] = Track{it->second, offsets[e], errors_of[e]};
  }
  margin_ = kRelativeMargin * biggest + kAbsoluteMargin;
}

bool ApproachFilter::interval_may_approach(std::size_t i, std::size_t j, std::size_t k, double reach,
                                           std::optional<EphemerisPairReader>& reader) const {
  const Track& ta = tracks_[i];
  const Track& tb = tracks_[j];
  const std::size_t s = groups_[static_cast<std::size_t>(ta.group)].stride;
  const float* a = data_.get() + ta.offset;
  const float* b = data_.get() + tb.offset;
  Bezier<3> q;
  for (std::size_t x = 0; x < 3; ++x) {
    const std::size_t p = (kPx + x) * s + k, c1 = (kC1x + x) * s + k, c2 = (kC2x + x) * s + k;
    // Differences of floats are exact in double.
    auto set = [x](Point3& to, double v) { (x == 0 ? to.x : (x == 1 ? to.y : to.z)) = v; };
    set(q[0], static_cast<double>(a[p]) - static_cast<double>(b[p]));
    set(q[1], static_cast<double>(a[c1]) - static_cast<double>(b[c1]));
    set(q[2], static_cast<double>(a[c2]) - static_cast<double>(b[c2]));
    set(q[3], static_cast<double>(a[p + 1]) - static_cast<double>(b[p + 1]));
  }
  // The interpolated separation against the distance widened by both intervals' whole
  // error bounds (rounded up, in the blocks); where that cannot rule the interval out, the
  // estimated separation (its curves formed from the stored states, read under the
  // ephemerides' read locks).
  const double wide = reach + static_cast<double>(a[kErr * s + k]) + static_cast<double>(b[kErr * s + k]);
  if (!separation_may_reach(q, wide)) return false;
  if (!ta.error && !tb.error) return true;
  if (!reader) reader.emplace(ephemerides_[i], ephemerides_[j]);
  const auto sa = reader->first().states;
  const auto sb = reader->second().states;
  // The stores no longer hold what was estimated: nothing more can be shown.
  if ((ta.error && !ta.error->fits(sa.size())) || (tb.error && !tb.error->fits(sb.size()))) return true;
  const IntervalError ea = ta.error ? ta.error->interval(sa[k], sa[k + 1]) : IntervalError{};
  const IntervalError eb = tb.error ? tb.error->interval(sb[k], sb[k + 1]) : IntervalError{};
  return estimated_separation_may_reach(q, ea.curve(), eb.curve(), ea.residual + eb.residual, reach);
}

bool ApproachFilter::may_approach(std::size_t i, std::size_t j, double distance) const {
  const Track& ta = tracks_[i];
  const Track& tb = tracks_[j];
  if (ta.group < 0 || ta.group != tb.group) return true;
  const double reach = distance + margin_;
  // A threshold that is not a number, or below every distance, lets nothing through the
  // search either.
  if (!(reach > 0.0)) return false;
  if (!(reach < 1e18)) return true;
  const Group& g = groups_[static_cast<std::size_t>(ta.group)];
  const float* a = data_.get() + ta.offset;
  const float* b = data_.get() + tb.offset;
  const float rf = std::nextafter(static_cast<float>(reach), std::numeric_limits<float>::infinity());
  // Intervals the boxes leave undecided.
  int on_stack[kStackIntervals];
  std::vector<int> on_heap;
  int* undecided = on_stack;
  if (g.stride > kStackIntervals) {
    on_heap.resize(g.stride);
    undecided = on_heap.data();
  }
  if (!flag_undecided(a, b, g.stride, g.intervals, rf, undecided)) return false;
  std::optional<EphemerisPairReader> reader;
  for (std::size_t k = 0; k < g.intervals; ++k)
    if (undecided[k] && interval_may_approach(i, j, k, reach, reader)) return true;
  return false;
}

}  // namespace orv
