// TEME of date <-> mean equator and equinox of J2000.0 (IAU 1976/1980 reduction).
//
//   TEME = Rz(eqeq) * N * P * J2000
//     P     IAU 1976 precession, eraPmat76 (Lieske et al. 1977)
//     N     IAU 1980 nutation, eraNutm80 with the full 106-term series (Seidelmann 1982)
//     eqeq  equation of the equinoxes, IAU 1994 (eraEqeq94: dpsi cos(eps) plus the two
//           Moon-node terms, 0.0027" at most, at every date)
//   (Vallado et al., "Revisiting Spacetrack Report #3", AIAA 2006-6753, Appendix C). The
//   argument is TT = TAI + 32.184 s; TDB is taken equal to TT (< 2 ms).
//
// RotDateToJ2K / RotJ2KToDate: nutationTerms asks for a truncated series (4..106); the full
// 106-term series is always used, so a request for fewer terms gets the more accurate result
// (keeping only 4 terms would move directions by several tenths of an arcsecond). spectr is
// ignored. Velocities are rotated by the same matrix (its rate, ~1e-11 rad/s, is ignored).
#include <erfa.h>

#include "astrofunc/constants.h"
#include "astrofunc/frames.h"
#include "saalengine/astrofunc.h"

namespace saalengine::astro {

void precession_matrix(double ds50_tt, double p[3][3]) { eraPmat76(kDs50Jd, ds50_tt, p); }

void mean_to_teme_matrix(double ds50_tt, double m[3][3]) {
  double n[3][3];
  eraNutm80(kDs50Jd, ds50_tt, n);
  eraCr(n, m);
  eraRz(eraEqeq94(kDs50Jd, ds50_tt), m);
}

void j2000_to_teme_matrix(double ds50_tt, double m[3][3]) {
  double p[3][3], nq[3][3];
  precession_matrix(ds50_tt, p);
  mean_to_teme_matrix(ds50_tt, nq);
  eraRxr(nq, p, m);
}

}  // namespace saalengine::astro

namespace {
using namespace saalengine::astro;

void rotate(double ds50_tai, bool to_j2000, const double r[3], const double v[3],
            double r_out[3], double v_out[3]) {
  double m[3][3];
  j2000_to_teme_matrix(ds50_tai + kTtMinusTaiSec / kSecPerDay, m);
  double ri[3] = {r[0], r[1], r[2]}, vi[3] = {v[0], v[1], v[2]};
  if (to_j2000) {
    eraTrxp(m, ri, r_out);
    eraTrxp(m, vi, v_out);
  } else {
    eraRxp(m, ri, r_out);
    eraRxp(m, vi, v_out);
  }
}

}  // namespace

extern "C" {

int RotDateToJ2K(int spectr, int nutationTerms, double ds50TAI, const double posDate[3],
                 const double velDate[3], double posJ2K[3], double velJ2K[3]) {
  rotate(ds50TAI, true, posDate, velDate, posJ2K, velJ2K);
  return 0;
}

int RotJ2KToDate(int spectr, int nutationTerms, double ds50TAI, const double posJ2K[3],
                 const double velJ2K[3], double posDate[3], double velDate[3]) {
  rotate(ds50TAI, false, posJ2K, velJ2K, posDate, velDate);
  return 0;
}

}  // extern "C"
