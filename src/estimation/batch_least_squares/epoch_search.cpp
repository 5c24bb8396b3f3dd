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

// The cost, with its failures kept aside: a point whose cost cannot be computed is not the
// minimum, so it reads as +inf and the search goes on; the first failure's text is kept for
// a search in which no point could be computed.
class Cost {
 public:
  explicit Cost(const std::function<Result<double>(double)>& cost) : cost_(cost) {}

  // The cost at x (NaN read as +inf), or none when it cannot be computed.
  std::optional<double> at(double x) {
    auto f = cost_(x);
    if (f) return ordered(*f);
    if (!first_error_) first_error_ = std::move(f).take_error();
    return std::nullopt;
  }

  Error first_error() && { return std::move(*first_error_); }

 private:
  const std::function<Result<double>(double)>& cost_;
  std::optional<Error> first_error_;
};

// The evaluations of one candidate minimum that could be computed.
class Candidate {
 public:
  explicit Candidate(Cost& cost) : cost_(cost) {}

  void known(double x, double f) { samples_.push_back({x, ordered(f)}); }

  // The cost at x, +inf when it cannot be computed (such a point is not kept).
  double eval(double x) {
    const auto f = cost_.at(x);
    if (!f) return kInfinity;
    known(x, *f);
    return *f;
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
  Cost& cost_;
  std::vector<Sample> samples_;
};

// Golden-section search of [a, c] holding an interior point b of known cost fb, down to a
// bracket of `tolerance`; then up to kVertexSteps evaluations at the vertex of the V the
// samples draw (the cost is the RMS of residuals that grow in proportion to the distance
// from the minimum, so it is V-shaped with a rounded bottom a few seconds wide). A point
// whose cost cannot be computed reads as +inf: the bracket moves away from it.
void refine(Candidate& cand, double a, double b, double fb, double c, double tolerance) {
  cand.known(b, fb);
  double x0 = a, x3 = c, x1, x2;
  if (c - b > b - a) {
    x1 = b;
    x2 = b + kGolden * (c - b);
  } else {
    x2 = b;
    x1 = b - kGolden * (b - a);
  }
  double f1 = x1 == b ? fb : cand.eval(x1);
  double f2 = x2 == b ? fb : cand.eval(x2);
  while (x3 - x0 > tolerance) {
    if (f2 < f1) {
      x0 = x1;
      x1 = x2;
      f1 = f2;
      x2 = x1 + kGolden * (x3 - x1);
      f2 = cand.eval(x2);
    } else {
      x3 = x2;
      x2 = x1;
      f2 = f1;
      x1 = x2 - kGolden * (x2 - x0);
      f1 = cand.eval(x1);
    }
  }
  for (int step = 0; step < kVertexSteps; ++step) {
    const auto v = cand.vertex();
    if (!v) break;
    cand.eval(*v);
  }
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

Result<std::vector<Minimum>> local_minima(const EpochSearch& search,
                                          const std::function<Result<double>(double)>& cost_of) {
  const double width = search.width;
  const std::vector<double>& x = search.samples;
  if (x.empty()) {
    // No grid: the cost at the middle decides (its error text, if any).
    auto value = cost_of(width / 2.0);
    if (!value) return std::move(value).take_error();
    return std::vector<Minimum>{{width / 2.0, ordered(*value)}};
  }
  // A sample whose cost cannot be computed reads as +inf: it is no candidate, and its
  // neighbours count as minima beside it. Their brackets reach over it to the next samples
  // that could be computed, since the cost there is unknown rather than high.
  Cost cost(cost_of);
  const std::size_t cells = x.size();
  std::vector<double> f(cells);
  std::vector<std::size_t> computed;  // indices, increasing
  for (std::size_t j = 0; j < cells; ++j) {
    const auto value = cost.at(x[j]);
    f[j] = value.value_or(kInfinity);
    if (value) computed.push_back(j);
  }
  if (computed.empty()) return std::move(cost).first_error();

  // Local minima of the samples, lowest first.
  std::vector<std::size_t> minima;  // positions in `computed`
  for (std::size_t k = 0; k < computed.size(); ++k) {
    const std::size_t j = computed[k];
    if ((j == 0 || f[j] <= f[j - 1]) && (j + 1 == cells || f[j] <= f[j + 1])) minima.push_back(k);
  }
  std::stable_sort(minima.begin(), minima.end(),
                   [&](std::size_t a, std::size_t b) { return f[computed[a]] < f[computed[b]]; });
  if (minima.size() > std::max<std::size_t>(search.candidates, 1))
    minima.resize(std::max<std::size_t>(search.candidates, 1));

  std::vector<Minimum> out;
  for (const std::size_t k : minima) {
    Candidate cand(cost);
    const std::size_t j = computed[k];
    const double a = k == 0 ? 0.0 : x[computed[k - 1]];
    const double c = k + 1 == computed.size() ? width : x[computed[k + 1]];
    refine(cand, a, x[j], f[j], c, search.tolerance);
    out.push_back({cand.best().x, cand.best().f});
  }
  std::stable_sort(out.begin(), out.end(), [](const Minimum& a, const Minimum& b) { return a.f < b.f; });
  return out;
}

Result<double> global_minimum(const EpochSearch& search, const std::function<Result<double>(double)>& cost_of) {
  auto minima = local_minima(search, cost_of);
  if (!minima) return std::move(minima).take_error();
  return minima->front().x;
}

}  // namespace orv::bls
