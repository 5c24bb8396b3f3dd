// Right ascension and declination between equinoxes, and to azimuth and elevation.
//
// "Of date" is the TEME frame of the date (true equator, mean equinox; the frame of the RA/Dec
// given by ECIToTopoComps), so that catalogue-referred observations compare with TEME
// predictions. Equinox codes of RotRADec_EqnxToDate / RotRADec_DateToEqnx:
//   0  of date: identity
//   1  mean equator and equinox of 1 January 00:00 of the year of the date: IAU 1976
//      precession to the date, IAU 1980 nutation, equation of the equinoxes
//   2  J2000 (FK5): the TEME <-> J2000 rotation of RotJ2KToDate / RotDateToJ2K
//   3  B1950 (FK4): FK4 -> FK5 for a source of no proper motion in FK5 at the date's
//      Besselian epoch (eraFk45z / eraFk54z, Standish 1982, including the E-terms of
//      aberration), then as code 2; eraFk54z undoes eraFk45z to ~20 microarcseconds
// Another code sets the last error and returns the input direction unchanged.
// RotRADecl: an epoch-to-epoch rotation of a direction. dir 1: mean equator and equinox of
// date at ds50UTCIn -> mean of date at ds50UTCOut (IAU-1976 precession through J2000);
// dir 2: TEME of date at ds50UTCIn -> TEME of date at ds50UTCOut (precession, nutation and
// the equation of the equinoxes, through J2000). Equal epochs give the direction back.
// Another dir sets the last error and returns the input unchanged.
// The day counts are UTC; the rotations are evaluated at TT (UTCToET). nutationTerms is
// accepted and the full 106-term nutation series is used (see j2000.cpp).
//
// RaDecToAzElTime: of-date RA/Dec (deg) -> azimuth (north through east, [0, 360)) and
// elevation (deg) of the direction for an observer at geodetic latitude lat and east
// longitude lon (deg), local sidereal angle = GMST(UT1 of the count) + lon. A direction
// only: no parallax, refraction or aberration.
#include <erfa.h>

#include <cstdio>

#include "astrofunc/constants.h"
#include "astrofunc/frames.h"
#include "astrofunc/horizon.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"
#include "saalengine/timefunc.h"

namespace {
using namespace saalengine::astro;

void to_unit(double ra_deg, double dec_deg, double u[3]) {
  eraS2c(ra_deg * kDegToRad, dec_deg * kDegToRad, u);
}

void from_unit(const double u[3], double* ra_deg, double* dec_deg) {
  double ra = 0.0, dec = 0.0;
  double v[3] = {u[0], u[1], u[2]};
  eraC2s(v, &ra, &dec);
  *ra_deg = wrap360(ra * kRadToDeg);
  *dec_deg = dec * kRadToDeg;
}

// Rotates the direction (ra, dec) by m, or by its transpose.
void rotate(double m[3][3], bool transpose, double ra, double dec, double* ra_out,
            double* dec_out) {
  double u[3], w[3];
  to_unit(ra, dec, u);
  if (transpose) eraTrxp(m, u, w); else eraRxp(m, u, w);
  from_unit(w, ra_out, dec_out);
}

// Mean equator and equinox of 1 January 00:00 (of the year of the count) -> TEME of date.
void mean_of_year_to_teme(double ds50_utc, double m[3][3]) {
  int iy = 0, im = 0, id = 0;
  double fd = 0.0;
  eraJd2cal(kDs50Jd, ds50_utc, &iy, &im, &id, &fd);
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(iy, 1, 1, &djm0, &djm);
  const double tt_year = UTCToET(djm - kDs50Mjd);
  const double tt = UTCToET(ds50_utc);
  double p_year[3][3], p_year_t[3][3], p_date[3][3], p[3][3], nq[3][3];
  precession_matrix(tt_year, p_year);
  precession_matrix(tt, p_date);
  eraTr(p_year, p_year_t);
  eraRxr(p_date, p_year_t, p);  // mean of year -> J2000 -> mean of date
  mean_to_teme_matrix(tt, nq);
  eraRxr(nq, p, m);
}

double besselian_epoch(double ds50_utc) { return eraEpb(kDs50Jd, UTCToET(ds50_utc)); }

void bad_code(const char* caller, const char* what, int code) {
  char msg[200];
  std::snprintf(msg, sizeof msg, "%s: unknown %s %d; the direction is returned unchanged",
                caller, what, code);
  DllSetLastErrMsg(msg);
}

// Equinox -> of date (to_date) or back.
void convert(const char* caller, int code, double ds50_utc, bool to_date, double ra,
             double dec, double* ra_out, double* dec_out) {
  double m[3][3];
  switch (code) {
    case 0:
      *ra_out = wrap360(ra);
      *dec_out = dec;
      return;
    case 1:
      mean_of_year_to_teme(ds50_utc, m);
      rotate(m, !to_date, ra, dec, ra_out, dec_out);
      return;
    case 2:
      j2000_to_teme_matrix(UTCToET(ds50_utc), m);
      rotate(m, !to_date, ra, dec, ra_out, dec_out);
      return;
    case 3: {
      j2000_to_teme_matrix(UTCToET(ds50_utc), m);
      const double bepoch = besselian_epoch(ds50_utc);
      double r2000 = 0.0, d2000 = 0.0;
      if (to_date) {
        eraFk45z(ra * kDegToRad, dec * kDegToRad, bepoch, &r2000, &d2000);
        rotate(m, false, r2000 * kRadToDeg, d2000 * kRadToDeg, ra_out, dec_out);
      } else {
        double ra2000 = 0.0, dec2000 = 0.0, r1950 = 0.0, d1950 = 0.0, dr = 0.0, dd = 0.0;
        rotate(m, true, ra, dec, &ra2000, &dec2000);
        eraFk54z(ra2000 * kDegToRad, dec2000 * kDegToRad, bepoch, &r1950, &d1950, &dr, &dd);
        *ra_out = wrap360(r1950 * kRadToDeg);
        *dec_out = d1950 * kRadToDeg;
      }
      return;
    }
    default:
      bad_code(caller, "equinox code", code);
      *ra_out = ra;
      *dec_out = dec;
  }
}

}  // namespace

extern "C" {

void RotRADec_EqnxToDate(int nutationTerms, int yrOfEqnx, double ds50UTC, double raIn,
                         double decIn, double* raOut, double* decOut) {
  convert("RotRADec_EqnxToDate", yrOfEqnx, ds50UTC, true, raIn, decIn, raOut, decOut);
}

void RotRADec_DateToEqnx(int nutationTerms, int yrOfEqnx, double ds50UTC, double raIn,
                         double decIn, double* raOut, double* decOut) {
  convert("RotRADec_DateToEqnx", yrOfEqnx, ds50UTC, false, raIn, decIn, raOut, decOut);
}

void RotRADecl(int nutationTerms, int dir, double ds50UTCIn, double raIn, double decIn,
               double ds50UTCOut, double* raOut, double* decOut) {
  if (dir == 1 || dir == 2) {
    double m_in[3][3], m_out[3][3], m_in_t[3][3], m[3][3];
    if (dir == 1) {
      precession_matrix(UTCToET(ds50UTCIn), m_in);    // J2000 -> mean of date (in)
      precession_matrix(UTCToET(ds50UTCOut), m_out);  // J2000 -> mean of date (out)
    } else {
      j2000_to_teme_matrix(UTCToET(ds50UTCIn), m_in);
      j2000_to_teme_matrix(UTCToET(ds50UTCOut), m_out);
    }
    eraTr(m_in, m_in_t);
    eraRxr(m_out, m_in_t, m);
    rotate(m, false, raIn, decIn, raOut, decOut);
  } else {
    bad_code("RotRADecl", "direction", dir);
    *raOut = raIn;
    *decOut = decIn;
  }
}

void RaDecToAzElTime(double ds50UTC, double lat, double lon, double ra, double dec,
                     double* az, double* el) {
  const double theta = gmst_of_utc(ds50UTC) + lon * kDegToRad;
  const Horizon h = horizon_axes(theta, lat * kDegToRad);
  double u[3];
  to_unit(ra, dec, u);
  const double n = dot3(u, h.north), e = dot3(u, h.east), up = dot3(u, h.up);
  *az = wrap360(std::atan2(e, n) * kRadToDeg);
  *el = std::atan2(up, std::hypot(e, n)) * kRadToDeg;
}

}  // extern "C"
