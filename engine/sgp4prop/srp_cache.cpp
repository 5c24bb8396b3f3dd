// Nodes of the radiation-pressure integration; see srp_cache.h. The steps are those of the
// integration from the epoch, operation for operation: a node reached here is the one it
// passes through, and the partial step to t is the one it ends with.
#include "sgp4prop/srp_cache.h"

#include <cmath>
#include <cstddef>
#include <mutex>

#include "sgp4prop/status.h"

namespace saalengine::sgp4prop {
namespace {

constexpr double kStepMin = 1440.0;

struct Context {
  const sgp4::Propagator& prop;
  const SrpModel& srp;
  const ResonanceCache& res;
};

// Stages 2 to 4 of the Runge-Kutta step of length h (min) from z with rate k1, the middle
// of the step at `mid` and its end at `end`; out = z at the end. False when a rate fails.
bool rk4_step(const double z[4], const double k1[4], const SrpPoint& mid, const SrpPoint& end,
              double h, double out[4]) {
  double k2[4], k3[4], k4[4], zs[4];
  for (int k = 0; k < 4; ++k) zs[k] = z[k] + 0.5 * h * k1[k];
  if (!srp_rate(mid.frame, mid.accel, zs, k2)) return false;
  for (int k = 0; k < 4; ++k) zs[k] = z[k] + 0.5 * h * k2[k];
  if (!srp_rate(mid.frame, mid.accel, zs, k3)) return false;
  for (int k = 0; k < 4; ++k) zs[k] = z[k] + h * k3[k];
  if (!srp_rate(end.frame, end.accel, zs, k4)) return false;
  for (int k = 0; k < 4; ++k) out[k] = z[k] + h / 6.0 * (k1[k] + 2.0 * k2[k] + 2.0 * k3[k] + k4[k]);
  return true;
}

// Node 0: no change, and the rate at the epoch.
int first_node(const Context& c, SrpCache::Node* out) {
  SrpPoint p{};
  out->sun = sun_anomaly(c.srp.sun, 0.0);
  const int rc = srp_point(c.prop, c.srp, c.res, 0.0, &out->sun, &p);
  if (rc != 0) return rc;
  for (double& z : out->z) z = 0.0;
  out->rate_ok = srp_rate(p.frame, p.accel, out->z, out->rate);
  return 0;
}

// The whole-day step from node j (direction dir = +-1) to node j + 1. The mean orbit is
// propagated to the middle and the end before the rates are taken, so a propagation
// failure is reported before an eccentricity failure, as from the epoch.
int full_step(const Context& c, double dir, std::size_t j, const SrpCache::Node& from,
              SrpCache::Node* to) {
  const double t0 = static_cast<double>(j) * kStepMin * dir, h = kStepMin * dir;
  SrpPoint mid{}, end{};
  to->sun = sun_anomaly(c.srp.sun, t0 + h);
  int rc = srp_point(c.prop, c.srp, c.res, t0 + 0.5 * h, &from.sun, &mid);
  if (rc == 0) rc = srp_point(c.prop, c.srp, c.res, t0 + h, &to->sun, &end);
  if (rc != 0) return rc;
  if (!from.rate_ok || !rk4_step(from.z, from.rate, mid, end, h, to->z)) return kSrpEccentricity;
  to->rate_ok = srp_rate(end.frame, end.accel, to->z, to->rate);
  return 0;
}

}  // namespace

int srp_point(const sgp4::Propagator& prop, const SrpModel& srp, const ResonanceCache& res,
              double tau, const SunAnomaly* sun, SrpPoint* out, const FrameAngles* angles) {
  const int rc = prop.mean_orbit(tau, &out->mean,
                                 prop.resonance() != 0 ? res.node_for(prop, tau) : nullptr);
  if (rc != sgp4::kOk) return rc;
  if (angles != nullptr)
    srp_frame(out->mean, *angles, &out->frame);
  else
    srp_frame(out->mean, &out->frame);
  srp_acceleration(srp, tau, out->accel, sun);
  return 0;
}

int SrpCache::delta(const sgp4::Propagator& prop, const SrpModel& srp,
                    const ResonanceCache& res, double t_min, const sgp4::StateAngles* state,
                    SrpPoint* at_t, double delta[4]) const {
  for (int k = 0; k < 4; ++k) delta[k] = 0.0;
  if (state != nullptr)
    srp_frame(at_t->mean, frame_angles(*state), &at_t->frame);
  else
    srp_frame(at_t->mean, &at_t->frame);
  if (!srp.active() || t_min == 0.0) return 0;
  const double dir = t_min > 0.0 ? 1.0 : -1.0;
  const double span = std::fabs(t_min);
  if (!(span <= kSrpMaxSpanDays * kStepMin)) return kSrpSpan;

  // Steps 0 .. n-1 start at whole days s = k * 1440 < span; all but the last are whole.
  auto day = [](std::size_t k) { return static_cast<double>(k) * kStepMin; };
  std::size_t n = static_cast<std::size_t>(span / kStepMin) + 1;
  while (n > 1 && day(n - 1) >= span) --n;
  while (day(n) < span) ++n;
  const bool whole = day(n) == span;
  const std::size_t need = whole ? n : n - 1;  // the node the change is taken from

  Direction& d = dir > 0.0 ? forward_ : backward_;
  if (d.nodes.size() <= need) {
    const Context c{prop, srp, res};
    std::lock_guard<std::mutex> lock(d.nodes.lock());
    for (std::size_t have = d.nodes.size(); have <= need && d.stop.load() == 0; ++have) {
      Node next{};
      const int rc = have == 0 ? first_node(c, &next)
                               : full_step(c, dir, have - 1, d.nodes[have - 1], &next);
      if (rc != 0) {
        d.stop.store(rc);
      } else if (!d.nodes.push_back(next)) {
        d.stop.store(kSrpSpan);  // not reached: the nodes hold more than the span allowed
      }
    }
    if (d.nodes.size() <= need) return d.stop.load();
  }
  const Node& node = d.nodes[need];
  double z[4];
  if (whole) {
    for (int k = 0; k < 4; ++k) z[k] = node.z[k];
  } else {
    const double s0 = day(n - 1);
    const double t0 = s0 * dir, h = (span - s0) * dir;  // t0 + h is t_min exactly
    SrpPoint mid;
    const int rc = srp_point(prop, srp, res, t0 + 0.5 * h, &node.sun, &mid, &at_t->frame.ang);
    if (rc != 0) return rc;
    srp_acceleration(srp, t_min, at_t->accel, &node.sun);
    if (!node.rate_ok || !rk4_step(node.z, node.rate, mid, *at_t, h, z)) return kSrpEccentricity;
  }
  srp_delta(at_t->frame, z, delta);
  return 0;
}

}  // namespace saalengine::sgp4prop
