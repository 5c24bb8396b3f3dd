#include "src/estimation/batch_least_squares/epoch_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace orv::bls {

namespace {

constexpr double kGolden = 0.3819660112501051;  // 2 - golden ratio
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kVertexSteps = 2;

double ordered(double f) { return std::isnan(f) ? kInfinity : f; }

struct Sample {
  double x;
  double f;  // NaN read as +inf
};

// The evaluations of one candidate minimum.
class Candidate {
 public:
  Candidate(const std::function<Result<double>(double)>& cost) : cost_(cost) {}

  void known(double x, double f) { samples_.push_back({x, ordered(f)}); }

  Result<double> eval(double x) {
    auto f = cost_(x);
    if (f) known(x, *f);
    return f;
  }

  // The evaluation of lowest cost (the first of equal ones).
  const Sample& best() const {
    return *std::min_element(samples_.begin(), samples_.end(),
                             [](const Sample& a, const Sample& b) { return a.f < b.f; });
  }

  // Vertex of the V that the samples around the lowest one draw: two lines, each through
  // two neighbouring samples on one side, the lowest sample on either side in turn; the
  // intersection must fall between the two sides. Absent when no such V is drawn.
  std::optional<double> vertex() const {
    std::vector<Sample> s = samples_;
    std::sort(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.x < b.x; });
    s.erase(std::unique(s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.x == b.x; }), s.end());
    const long n = static_cast<long>(s.size());
    long p = 0;
    for (long i = 1; i < n; ++i)
      if (s[i].f < s[p].f) p = i;
    if (!std::isfinite(s[p].f)) return std::nullopt;
    std::optional<double> out;
    double out_f = kInfinity;
    // Left arm ends at sample k, right arm starts at k + 1.
    for (const long k : {p, p - 1}) {
      if (k < 1 || k + 2 >= n) continue;
      const Sample &l0 = s[k - 1], &l1 = s[k], &r0 = s[k + 1], &r1 = s[k + 2];
      const double sl = (l1.f - l0.f) / (l1.x - l0.x), sr = (r1.f - r0.f) / (r1.x - r0.x);
      if (!(sl < 0.0 && sr > 0.0)) continue;
      const double x = (r0.f - sr * r0.x - l1.f + sl * l1.x) / (sl - sr);
      if (!(x > l1.x && x < r0.x)) continue;
      const double fx = l1.f + sl * (x - l1.x);
      if (fx < out_f) out = x, out_f = fx;
    }
    return out;
  }

 private:
  const std::function<Result<double>(double)>& cost_;
  std::vector<Sample> samples_;
};

// Golden-section search of [a, c] holding an interior point b of known cost fb, down to a
// bracket of `tolerance`; then up to kVertexSteps evaluations at the vertex of the V the
// samples draw (the cost is the RMS of residuals that grow in proportion to the distance
// from the minimum, so it is V-shaped with a rounded bottom a few seconds wide).
Status refine(Candidate& cand, double a, double b, double fb, double c, double tolerance) {
  cand.known(b, fb);
  double x0 = a, x3 = c, x1, x2;
  if (c - b > b - a) {
    x1 = b;
    x2 = b + kGolden * (c - b);
  } else {
    x2 = b;
    x1 = b - kGolden * (b - a);
  }
  auto f1r = x1 == b ? Result<double>(fb) : cand.eval(x1);
  if (!f1r) return std::move(f1r).take_error();
  auto f2r = x2 == b ? Result<double>(fb) : cand.eval(x2);
  if (!f2r) return std::move(f2r).take_error();
  double f1 = *f1r, f2 = *f2r;
  while (x3 - x0 > tolerance) {
    if (f2 < f1) {
      x0 = x1;
      x1 = x2;
      f1 = f2;
      x2 = x1 + kGolden * (x3 - x1);
      auto f = cand.eval(x2);
      if (!f) return std::move(f).take_error();
      f2 = *f;
    } else {
      x3 = x2;
      x2 = x1;
      f2 = f1;
      x1 = x2 - kGolden * (x2 - x0);
      auto f = cand.eval(x1);
      if (!f) return std::move(f).take_error();
      f1 = *f;
    }
  }
  for (int step = 0; step < kVertexSteps; ++step) {
    const auto v = cand.vertex();
    if (!v) break;
    if (auto f = cand.eval(*v); !f) return std::move(f).take_error();
  }
  return {};
}

// E (rad) of M (rad) for -pi <= M <= pi, 0 <= e < 1.
double eccentric_anomaly(double m, double e) {
  // Danby's starting value; Newton's iteration converges from it for every e < 1.
  double big_e = m + 0.85 * e * (std::sin(m) >= 0.0 ? 1.0 : -1.0);
  for (int k = 0; k < 50; ++k) {
    const double step = (big_e - e * std::sin(big_e) - m) / (1.0 - e * std::cos(big_e));
    big_e -= step;
    if (std::fabs(step) < 1e-14) break;
  }
  return big_e;
}

// Angles unwrapped: the turn count k and the remainder in [-pi, pi]. Mean, eccentric and
// true anomaly agree at 0 and +-pi, so each maps a remainder to a remainder.
std::pair<double, double> turns(double angle) {
  const double k = std::round(angle / (2.0 * std::numbers::pi));
  return {k, angle - 2.0 * std::numbers::pi * k};
}

// True anomaly of a mean anomaly, and back (rad, unwrapped), 0 <= e < 1.
double true_of_mean(double m, double e) {
  const auto [k, r] = turns(m);
  const double big_e = eccentric_anomaly(r, e);
  const double nu = 2.0 * std::atan2(std::sqrt(1.0 + e) * std::sin(big_e / 2.0), std::sqrt(1.0 - e) * std::cos(big_e / 2.0));
  return nu + 2.0 * std::numbers::pi * k;
}

double mean_of_true(double nu, double e) {
  const auto [k, r] = turns(nu);
  const double big_e = 2.0 * std::atan2(std::sqrt(1.0 - e) * std::sin(r / 2.0), std::sqrt(1.0 + e) * std::cos(r / 2.0));
  return big_e - e * std::sin(big_e) + 2.0 * std::numbers::pi * k;
}

}  // namespace

std::vector<double> anomaly_grid(double width, double period, double e, double m0, double cells_per_revolution) {
  const double two_pi = 2.0 * std::numbers::pi;
  const bool usable = std::isfinite(width) && width > 0.0 && std::isfinite(period) && period > 0.0 &&
                      e >= 0.0 && e < 1.0 && std::isfinite(m0) && cells_per_revolution > 0.0;
  std::vector<double> out;
  if (!usable) {
    // Even in time, cells of period / cells_per_revolution (one cell when that is unusable too).
    const double step = period / cells_per_revolution;
    const double n = std::isfinite(width / step) && width / step > 1.0 ? std::ceil(width / step - 1e-9) : 1.0;
    const auto cells = static_cast<std::size_t>(std::min(n, 1e4));
    for (std::size_t j = 0; j < cells; ++j)
      out.push_back((static_cast<double>(j) + 0.5) * width / static_cast<double>(cells));
    return out;
  }
  const double m_start = std::fmod(m0 * std::numbers::pi / 180.0, two_pi);
  const double m_end = m_start + two_pi * width / period;
  const double nu_start = true_of_mean(m_start, e), nu_end = true_of_mean(m_end, e);
  const double cells = std::max(1.0, std::ceil((nu_end - nu_start) / (two_pi / cells_per_revolution) - 1e-9));
  for (double j = 0; j < cells; ++j) {
    const double nu = nu_start + (j + 0.5) * (nu_end - nu_start) / cells;
    out.push_back((mean_of_true(nu, e) - m_start) / two_pi * period);
  }
  return out;
}

Result<double> global_minimum(const EpochSearch& search, const std::function<Result<double>(double)>& cost) {
  const double width = search.width;
  const std::vector<double>& x = search.samples;
  if (x.empty()) {
    // No grid: the cost at the middle decides (its error text, if any).
    auto value = cost(width / 2.0);
    if (!value) return std::move(value).take_error();
    return width / 2.0;
  }
  const std::size_t cells = x.size();
  std::vector<double> f(cells);
  for (std::size_t j = 0; j < cells; ++j) {
    auto value = cost(x[j]);
    if (!value) return std::move(value).take_error();
    f[j] = ordered(*value);
  }

  // Local minima of the samples, lowest first.
  std::vector<std::size_t> minima;
  for (std::size_t j = 0; j < cells; ++j)
    if ((j == 0 || f[j] <= f[j - 1]) && (j + 1 == cells || f[j] <= f[j + 1])) minima.push_back(j);
  std::stable_sort(minima.begin(), minima.end(), [&](std::size_t i, std::size_t j) { return f[i] < f[j]; });
  if (minima.size() > std::max<std::size_t>(search.candidates, 1))
    minima.resize(std::max<std::size_t>(search.candidates, 1));

  std::optional<Sample> best;
  for (const std::size_t j : minima) {
    Candidate cand(cost);
    const double a = j == 0 ? 0.0 : x[j - 1], c = j + 1 == cells ? width : x[j + 1];
    if (auto st = refine(cand, a, x[j], f[j], c, search.tolerance); !st) return std::move(st).take_error();
    if (!best || cand.best().f < best->f) best = cand.best();
  }
  return best->x;
}

}  // namespace orv::bls
