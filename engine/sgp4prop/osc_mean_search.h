// Search machinery of the osculating -> mean conversion (engine-internal, header-only;
// see osc_to_mean.h): the non-singular coordinates of the unknown mean elements, the state
// residual, a Newton solve in Cartesian or polar unknowns, and the ring search for a mean
// pole or eccentricity vector near zero.
//
// References: Broucke & Cefola, Celestial Mechanics 5 (1972) (equinoctial elements);
// Levenberg, Q. Appl. Math. 2 (1944); Marquardt, SIAM J. Appl. Math. 11 (1963);
// Lyddane, Astronomical Journal 68 (1963) (the small-inclination form of the periodics).
#pragma once

#include <cmath>
#include <utility>

#include "core/sgp4_model.h"
#include "saalengine/astrofunc.h"
#include "sgp4prop/eqnx_vars.h"

namespace saalengine::sgp4prop {

namespace osc_detail {

// Equinoctial coordinates z = (a / a0, h, k, p, q, L) of Keplerian elements (library
// order, deg), with the retrograde factor of Broucke & Cefola:
//   prograde:    h + ik = e exp(i (argp + node)),  p + iq = tan(i/2) exp(i node),
//                L = M + argp + node;
//   retrograde:  h + ik = e exp(i (argp - node)),  p + iq = cot(i/2) exp(i node),
//                L = M + argp - node;
// where p is the sine component (p = tan(i/2) sin(node)); angles in radians, L unwrapped.
inline void kep_to_z(const double kep[6], bool retro, double a0, double z[6]) {
  const double node = kep[4] * kDeg;
  const double s = retro ? -1.0 : 1.0;
  const double lperi = kep[5] * kDeg + s * node;
  const double half = 0.5 * kep[2] * kDeg;
  const double t = retro ? 1.0 / std::tan(half) : std::tan(half);
  z[0] = kep[0] / a0;
  z[1] = kep[1] * std::cos(lperi);
  z[2] = kep[1] * std::sin(lperi);
  z[3] = t * std::sin(node);
  z[4] = t * std::cos(node);
  z[5] = kep[3] * kDeg + lperi;
}

// Inverse of kep_to_z; node = 0 when the orbit plane is the equator, argp = 0 when e = 0.
inline void z_to_kep(const double z[6], bool retro, double a0, double kep[6]) {
  const double e = std::hypot(z[1], z[2]);
  const double t = std::hypot(z[3], z[4]);
  const double node = t > 0.0 ? std::atan2(z[3], z[4]) : 0.0;
  const double s = retro ? -1.0 : 1.0;
  const double lperi = e > 0.0 ? std::atan2(z[2], z[1]) : s * node;
  kep[0] = z[0] * a0;
  kep[1] = e;
  kep[2] = (retro ? 2.0 * std::atan2(1.0, t) : 2.0 * std::atan(t)) / kDeg;
  kep[3] = wrap360((z[5] - lperi) / kDeg);
  kep[4] = wrap360(node / kDeg);
  kep[5] = wrap360((lperi - s * node) / kDeg);
}

// The problem: the target state and the SGP4 state of trial mean elements.
struct Problem {
  double epoch_ds50;
  bool retro;
  double a0;
  double rt[3], vt[3];
  double rn, vn;
  int evaluations = 0;

  // SGP4 state at the epoch of the mean elements z; 0 or the core's error code. A set
  // whose epoch radius is below the surface (kDecayed) still has its state.
  int state(const double z[6], double r[3], double v[3]) {
    double m[6];
    z_to_kep(z, retro, a0, m);
    if (!(m[0] > 0.0) || !(m[1] < 1.0)) return sgp4::kMeanEccentricity;
    const sgp4::Elements el{epoch_ds50, AToN(m[0]), true, m[1], m[2], m[4], m[5], m[3], 0.0};
    sgp4::Propagator p;
    ++evaluations;
    int rc = sgp4::Propagator::init(el, &p);
    if (rc == sgp4::kOk) rc = p.propagate(0.0, r, v, nullptr);
    return rc == sgp4::kDecayed ? sgp4::kOk : rc;
  }

  // Scaled state residual F (6) and its largest component; false when SGP4 fails.
  bool residual(const double z[6], double f[6], double* err) {
    double r[3], v[3];
    if (state(z, r, v) != sgp4::kOk) return false;
    *err = 0.0;
    for (int k = 0; k < 3; ++k) {
      f[k] = (r[k] - rt[k]) / rn;
      f[k + 3] = (v[k] - vt[k]) / vn;
    }
    for (int k = 0; k < 6; ++k) *err = std::fmax(*err, std::fabs(f[k]));
    return std::isfinite(*err);
  }
};

inline double sum_sq(const double f[6]) {
  double s = 0.0;
  for (int k = 0; k < 6; ++k) s += f[k] * f[k];
  return s;
}

// Solves A x = b (6 x 6) by Gaussian elimination with partial pivoting; false when A is
// singular to working precision. A and b are overwritten.
inline bool solve6(double a[6][6], double b[6], double x[6]) {
  for (int c = 0; c < 6; ++c) {
    int piv = c;
    for (int r = c + 1; r < 6; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (!(std::fabs(a[piv][c]) > 0.0)) return false;
    if (piv != c) {
      for (int k = 0; k < 6; ++k) std::swap(a[c][k], a[piv][k]);
      std::swap(b[c], b[piv]);
    }
    for (int r = c + 1; r < 6; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 6; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int r = 5; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < 6; ++k) s -= a[r][k] * x[k];
    x[r] = s / a[r][r];
    if (!std::isfinite(x[r])) return false;
  }
  return true;
}

// Unknowns of the Newton solve: z, with the pole (p, q) and/or the eccentricity vector
// (h, k) optionally in polar form: p = rho sin(phi), q = rho cos(phi) (kPolarPole) and
// h = e cos(w), k = e sin(w) (kPolarEcc). Deep-space lunar-solar periodics shift the pole
// (inclination, Lyddane form) and the eccentricity vector by amounts that turn with the
// direction of the mean vector; where the mean vector is shorter than the shift, the state
// varies smoothly with that direction but very fast across small circles in Cartesian
// form, and the polar form keeps the Newton steps in scale.
enum PolarForm { kCartesian = 0, kPolarEcc = 1, kPolarPole = 2 };

inline void u_to_z(const double u[6], int form, double z[6]) {
  for (int k = 0; k < 6; ++k) z[k] = u[k];
  if (form & kPolarEcc) {
    z[1] = u[1] * std::cos(u[2]);
    z[2] = u[1] * std::sin(u[2]);
  }
  if (form & kPolarPole) {
    z[3] = u[3] * std::sin(u[4]);
    z[4] = u[3] * std::cos(u[4]);
  }
}

inline void z_to_u(const double z[6], int form, double u[6]) {
  for (int k = 0; k < 6; ++k) u[k] = z[k];
  if (form & kPolarEcc) {
    u[1] = std::hypot(z[1], z[2]);
    u[2] = std::atan2(z[2], z[1]);
  }
  if (form & kPolarPole) {
    u[3] = std::hypot(z[3], z[4]);
    u[4] = std::atan2(z[3], z[4]);
  }
}

// Newton solve of F = 0 from z (updated in place to the best point found, with its
// residual in *err), in the unknowns of `form`: backtracking along the Newton direction,
// else Levenberg-Marquardt steps. Stops at stop_err, when no step lowers |F|, or after
// max_iter Jacobians.
inline void newton(Problem& pb, double z[6], double* err, double stop_err, int max_iter,
                   int form) {
  double u[6], f[6];
  z_to_u(z, form, u);
  auto eval = [&](const double uu[6], double ff[6], double* e) {
    double zz[6];
    u_to_z(uu, form, zz);
    return pb.residual(zz, ff, e);
  };
  if (!eval(u, f, err)) return;
  double cost = sum_sq(f);
  // Moves to u + scale x du when that lowers |F|^2; true when it did.
  auto try_step = [&](double scale, const double du[6]) {
    double un[6], fn[6], en;
    for (int k = 0; k < 6; ++k) un[k] = u[k] + scale * du[k];
    if (!eval(un, fn, &en) || !(sum_sq(fn) < cost)) return false;
    for (int k = 0; k < 6; ++k) {
      u[k] = un[k];
      f[k] = fn[k];
    }
    cost = sum_sq(fn);
    *err = en;
    return true;
  };
  for (int it = 0; it < max_iter && *err > stop_err; ++it) {
    double jac[6][6];  // jac[row][col] = dF_row / du_col, central differences
    for (int c = 0; c < 6; ++c) {
      double h = 1.0e-7;
      const bool radius = (c == 1 && (form & kPolarEcc)) || (c == 3 && (form & kPolarPole));
      if (radius) h = std::fmax(1.0e-12, std::fmin(h, 0.01 * std::fabs(u[c])));
      double up[6], um[6], fp[6], fm[6], e;
      for (int k = 0; k < 6; ++k) up[k] = um[k] = u[k];
      up[c] += h;
      um[c] -= h;
      if (!eval(up, fp, &e) || !eval(um, fm, &e)) return;
      for (int r = 0; r < 6; ++r) jac[r][c] = (fp[r] - fm[r]) / (2.0 * h);
    }
    // The Newton direction (J du = -F) is a descent direction of |F|^2; try it whole, then
    // shortened (backtracking). Where the Jacobian is nearly singular the full step runs
    // out of the curved valley of small residuals, but a shortened one follows it.
    bool accepted = false;
    double a[6][6], b[6], du[6];
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) a[r][c] = jac[r][c];
      b[r] = -f[r];
    }
    if (solve6(a, b, du)) {
      for (double lambda = 1.0; lambda > 1e-6 && !accepted; lambda *= 0.5) {
        accepted = try_step(lambda, du);
      }
    }
    // Otherwise damped steps (J'J + mu diag(J'J)) du = -J'F with growing mu.
    for (double mu = 1e-6; mu < 1e10 && !accepted; mu *= 10.0) {
      for (int r = 0; r < 6; ++r) {
        b[r] = 0.0;
        for (int k = 0; k < 6; ++k) b[r] -= jac[k][r] * f[k];
        for (int c = 0; c < 6; ++c) {
          a[r][c] = 0.0;
          for (int k = 0; k < 6; ++k) a[r][c] += jac[k][r] * jac[k][c];
        }
        a[r][r] += mu * a[r][r] + 1e-300;
      }
      if (!solve6(a, b, du)) continue;
      accepted = try_step(1.0, du);
    }
    if (!accepted) break;
  }
  u_to_z(u, form, z);
}

// Osculating coordinates zo of the SGP4 state of the mean elements z; false when SGP4
// fails.
inline bool osc_of(Problem& pb, const double z[6], double zo[6]) {
  double r[3], v[3], kep[6];
  if (pb.state(z, r, v) != sgp4::kOk) return false;
  PosVelToKep(r, v, kep);
  kep_to_z(kep, pb.retro, pb.a0, zo);
  return true;
}

// Cartesian components of a mean vector (index 3: the pole (p, q); index 1: the
// eccentricity vector (h, k)) of length rho and direction angle phi, written into z.
inline void place(double z[6], int index, double rho, double phi) {
  if (index == 3) {
    z[3] = rho * std::sin(phi);
    z[4] = rho * std::cos(phi);
  } else {
    z[1] = rho * std::cos(phi);
    z[2] = rho * std::sin(phi);
  }
}

// Search for a small mean vector (index 3: pole, index 1: eccentricity vector), the other
// elements as in z. Near zero the deep-space periodics make the osculating vector
// Q(rho, phi) ~ rho u(phi) + S(phi), with a shift S that turns with the direction phi of
// the mean vector: a small circle of mean vectors maps onto a loop of osculating ones, so
// neither fixed-point nor Newton steps started from the target find their way. Along each
// ray phi the equation Q = Q_target is solved for rho by least squares (Q is nearly linear
// in rho), leaving the signed miss c(phi) across the ray: its sign changes over 72 rays,
// refined by bisection, give the candidate directions. From each candidate, best first,
// the other elements are re-converged by fixed-point steps and Newton in `form` finishes.
// z and *err receive the best result when it improves on *err.
inline void ring_search(Problem& pb, const double zt[6], int index, int form, double z[6],
                        double* err, double done_err, double stop_err, int max_iter) {
  constexpr int kRays = 72, kMaxStarts = 4;
  struct Ray {
    bool ok = false;
    double rho = 0.0, miss = 0.0, dist = HUGE_VAL;
  };
  // Least-squares rho along the ray phi (Gauss-Newton in rho from rho0). The miss across
  // the ray does not depend on rho where Q is linear in it, so it stays defined when the
  // least-squares rho comes out negative (no root on that ray: rho is then returned
  // negative, from the linear model).
  auto ray = [&](double phi, double rho0) {
    Ray out;
    double zg[6], zo[6], za[6];
    for (int k = 0; k < 6; ++k) zg[k] = z[k];
    double rho = rho0;
    for (int it = 0; it < 4; ++it) {
      const double h = std::fmax(1e-10, 1e-4 * rho);
      place(zg, index, rho, phi);
      if (!osc_of(pb, zg, zo)) return out;
      place(zg, index, rho + h, phi);
      if (!osc_of(pb, zg, za)) return out;
      const double sx = (za[index] - zo[index]) / h, sy = (za[index + 1] - zo[index + 1]) / h;
      const double gx = zo[index] - zt[index], gy = zo[index + 1] - zt[index + 1];
      const double ss = sx * sx + sy * sy;
      if (!(ss > 0.0)) return out;
      out.ok = true;
      out.miss = (sx * gy - sy * gx) / std::sqrt(ss);
      out.dist = std::hypot(gx, gy);
      const double step = -(sx * gx + sy * gy) / ss;
      out.rho = rho + step;
      if (!(rho + step > 1e-9) || std::fabs(step) <= 1e-13) break;
      rho += step;
    }
    return out;
  };

  struct Root {
    double rho, phi, dist;
  };
  Root roots[4 * kRays];  // bounded: at most one per sign change or minimum
  int n_roots = 0;
  const double rho_guess = std::fmax(1e-6, std::hypot(zt[index], zt[index + 1]));
  auto valid = [](const Ray& r) { return r.ok && r.rho > 0.0; };
  auto guess = [&](const Ray& r) { return valid(r) && r.rho > 1e-9 ? r.rho : rho_guess; };
  // Bisection for a sign change of the miss between two valid rays.
  auto bisect_root = [&](double lo, Ray rl, double hi) {
    Ray mid = rl;
    for (int b = 0; b < 30; ++b) {
      const double pm = 0.5 * (lo + hi);
      const Ray m = ray(pm, guess(rl));
      if (!valid(m)) break;
      mid = m;
      if ((m.miss < 0.0) == (rl.miss < 0.0)) {
        lo = pm;
        rl = m;
      } else {
        hi = pm;
      }
    }
    if (n_roots < 4 * kRays) roots[n_roots++] = Root{mid.rho, 0.5 * (lo + hi), mid.dist};
  };
  // Roots between two rays at phi_lo and phi_hi (one 72nd of a turn apart or less).
  auto scan_pair = [&](double phi_lo, const Ray& a, double phi_hi, const Ray& b) {
    if (valid(a) && valid(b)) {
      if ((a.miss < 0.0) != (b.miss < 0.0)) bisect_root(phi_lo, a, phi_hi);
    } else if (valid(a) != valid(b) && a.ok && b.ok) {
      // The least-squares rho crosses zero between the rays: find where (the miss jumps
      // there), and look for a root between the valid ray and that edge.
      double pv = valid(a) ? phi_lo : phi_hi, pn = valid(a) ? phi_hi : phi_lo;
      const Ray rv = valid(a) ? a : b;
      Ray edge = rv;
      for (int k = 0; k < 30; ++k) {
        const double pm = 0.5 * (pv + pn);
        const Ray m = ray(pm, guess(edge));
        if (!m.ok) break;
        if (valid(m)) {
          pv = pm;
          edge = m;
        } else {
          pn = pm;
        }
      }
      if ((edge.miss < 0.0) != (rv.miss < 0.0)) {
        if (valid(a)) bisect_root(phi_lo, a, pv);
        else bisect_root(pv, edge, phi_hi);
      }
    }
  };
  Ray rays[kRays];
  for (int d = 0; d < kRays; ++d)
    rays[d] = ray(2.0 * kPi * d / kRays, d > 0 ? guess(rays[d - 1]) : rho_guess);
  for (int d = 0; d < kRays; ++d) {
    const Ray &a = rays[d], &b = rays[(d + 1) % kRays], &c = rays[(d + 2) % kRays];
    scan_pair(2.0 * kPi * d / kRays, a, 2.0 * kPi * (d + 1) / kRays, b);
    // Two roots close together leave no sign change between rays but a small |miss|:
    // look again at a local minimum of |miss| on a finer set of rays.
    if (valid(a) && valid(b) && valid(c) && (a.miss < 0.0) == (b.miss < 0.0) &&
        (b.miss < 0.0) == (c.miss < 0.0) && std::fabs(b.miss) < std::fabs(a.miss) &&
        std::fabs(b.miss) < std::fabs(c.miss)) {
      constexpr int kFine = 16;
      Ray fa = a;
      double pa = 2.0 * kPi * d / kRays;
      for (int j = 1; j <= kFine; ++j) {
        const double pj = 2.0 * kPi * (d + 2.0 * j / kFine) / kRays;
        const Ray fj = ray(pj, guess(fa));
        scan_pair(pa, fa, pj, fj);
        fa = fj;
        pa = pj;
      }
    }
  }
  // A mean vector of zero length (e = 0 or i = 0 exactly, as element sets often carry
  // them) sits on the edge of the rays: its state is the limit rho -> 0 along the
  // direction its other angles give. Candidates: the directions where that limit comes
  // closest to the target (local minima over the rays, refined by golden-section search).
  {
    constexpr double kTiny = 1e-12;
    auto dist0 = [&](double phi) {
      double zg[6], zo[6];
      for (int k = 0; k < 6; ++k) zg[k] = z[k];
      place(zg, index, kTiny, phi);
      if (!osc_of(pb, zg, zo)) return HUGE_VAL;
      return std::hypot(zo[index] - zt[index], zo[index + 1] - zt[index + 1]);
    };
    double d0[kRays];
    for (int d = 0; d < kRays; ++d) d0[d] = dist0(2.0 * kPi * d / kRays);
    for (int d = 0; d < kRays; ++d) {
      const double a = d0[(d + kRays - 1) % kRays], b = d0[d], c = d0[(d + 1) % kRays];
      if (!(b < HUGE_VAL) || b > a || b > c) continue;
      constexpr double kGolden = 0.6180339887498949;
      double lo = 2.0 * kPi * (d - 1) / kRays, hi = 2.0 * kPi * (d + 1) / kRays;
      double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
      double f1 = dist0(x1), f2 = dist0(x2);
      for (int it = 0; it < 40; ++it) {
        if (f1 < f2) {
          hi = x2;
          x2 = x1;
          f2 = f1;
          x1 = hi - kGolden * (hi - lo);
          f1 = dist0(x1);
        } else {
          lo = x1;
          x1 = x2;
          f1 = f2;
          x2 = lo + kGolden * (hi - lo);
          f2 = dist0(x2);
        }
      }
      if (n_roots < 4 * kRays) roots[n_roots++] = Root{kTiny, 0.5 * (lo + hi), std::fmin(f1, f2)};
    }
  }
  // Best candidates first.
  for (int n = 0; n < n_roots && n < kMaxStarts && *err > done_err; ++n) {
    int pick = n;
    for (int m = n + 1; m < n_roots; ++m)
      if (roots[m].dist < roots[pick].dist) pick = m;
    std::swap(roots[n], roots[pick]);
    double zs[6], zo[6], f[6], e;
    for (int k = 0; k < 6; ++k) zs[k] = z[k];
    place(zs, index, roots[n].rho, roots[n].phi);
    // Fixed-point steps on the other elements, the vector held.
    for (int it = 0; it < 4 && osc_of(pb, zs, zo); ++it) {
      for (int k = 0; k < 6; ++k) {
        if (k == index || k == index + 1) continue;
        zs[k] += k == 5 ? std::remainder(zt[5] - zo[5], 2.0 * kPi) : zt[k] - zo[k];
      }
    }
    if (!pb.residual(zs, f, &e)) continue;
    newton(pb, zs, &e, stop_err, max_iter, form);
    if (e < *err) {
      *err = e;
      for (int k = 0; k < 6; ++k) z[k] = zs[k];
    }
  }
}

}  // namespace osc_detail

}  // namespace saalengine::sgp4prop
