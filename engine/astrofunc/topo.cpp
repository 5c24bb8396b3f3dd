// Topocentric quantities of a satellite seen by an observer fixed on the rotating Earth.
//
// ECIToTopoComps(theta, lat, senPos, satPos, satVel, topo)
//   theta   local sidereal angle of the observer (rad): the angle from the TEME x axis to the
//           observer's meridian, eastward
//   lat     geodetic latitude (deg); the zenith is the ellipsoid normal
//   senPos  observer position, TEME (km); satPos, satVel: satellite TEME state (km, km/s)
//   topo    RA, Dec of rho = satPos - senPos in TEME axes (deg, RA in [0, 360)); azimuth
//           (from north through east, [0, 360)) and elevation (deg) in the local horizon
//           frame; range |rho| (km); RA, Dec, Az, El rates (deg/s); range rate (km/s)
// The observer moves with the Earth (omega = 7.292115146706979e-5 rad/s about z), so
//   d(rho)/dt, inertial        = satVel - omega x senPos   (RA/Dec and range rates)
//   d(rho)/dt, Earth-fixed     = satVel - omega x satPos   (Az/El rates; the horizon frame
//                                                           turns with the Earth)
// (Vallado, Fundamentals of Astrodynamics and Applications, 4th ed., algorithms 25-27.)
// Rates of an angle whose axis the line of sight crosses (Dec = +-90 deg, El = +-90 deg) are
// one-sided there: the longitude-like rate is 0 and the latitude-like rate moves away from
// the pole. A zero range has no direction: all ten outputs are 0 and the last error is set.
//
// RAEToECI(theta, lat, rae, senPos, satPos, satVel) is the inverse: range, Az, El and their
// rates -> TEME position and velocity. A negative range is refused (zeros, last error).
#include <cstdio>

#include "astrofunc/constants.h"
#include "astrofunc/horizon.h"
#include "saalengine/astrofunc.h"
#include "saalengine/dllmain.h"

namespace {
using namespace saalengine::astro;

struct Spherical {
  double lon, lat;          // rad
  double lon_dot, lat_dot;  // rad/s
};

// Longitude atan2(y, x) and latitude of the vector p, with their rates for the rate pd.
Spherical spherical(const double p[3], const double pd[3]) {
  const double rxy2 = p[0] * p[0] + p[1] * p[1];
  const double rxy = std::sqrt(rxy2);
  const double r2 = rxy2 + p[2] * p[2];
  Spherical s{};
  s.lon = std::atan2(p[1], p[0]);
  s.lat = std::atan2(p[2], rxy);
  if (rxy > 0.0) {
    s.lon_dot = (p[0] * pd[1] - p[1] * pd[0]) / rxy2;
    s.lat_dot = (pd[2] * rxy2 - p[2] * (p[0] * pd[0] + p[1] * pd[1])) / (r2 * rxy);
  } else {
    s.lon_dot = 0.0;
    s.lat_dot = -std::copysign(std::hypot(pd[0], pd[1]), p[2]) / std::sqrt(r2);
  }
  return s;
}

}  // namespace

extern "C" {

void ECIToTopoComps(double theta, double lat, const double senPos[3], const double satPos[3],
                    const double satVel[3], double topo[10]) {
  const double w = kEarthRotRadPerSec;
  const double rho[3] = {satPos[0] - senPos[0], satPos[1] - senPos[1], satPos[2] - senPos[2]};
  const double range = norm3(rho);
  if (range == 0.0) {
    for (int k = 0; k < 10; ++k) topo[k] = 0.0;
    DllSetLastErrMsg(
        "ECIToTopoComps: the satellite and sensor positions coincide (zero range); the "
        "direction is undefined");
    return;
  }
  // Inertial rate of rho (the sensor velocity is omega x senPos).
  const double rho_dot[3] = {satVel[0] + w * senPos[1], satVel[1] - w * senPos[0], satVel[2]};
  // Rate of rho seen in the rotating Earth frame, still in TEME axes.
  const double rho_dot_efg[3] = {satVel[0] + w * satPos[1], satVel[1] - w * satPos[0],
                                 satVel[2]};

  const Spherical eq = spherical(rho, rho_dot);

  const Horizon h = horizon_axes(theta, lat * kDegToRad);
  // Horizon components ordered (north, east, up) so that the "longitude" is the azimuth.
  const double neu[3] = {dot3(rho, h.north), dot3(rho, h.east), dot3(rho, h.up)};
  const double neu_dot[3] = {dot3(rho_dot_efg, h.north), dot3(rho_dot_efg, h.east),
                             dot3(rho_dot_efg, h.up)};
  const Spherical hz = spherical(neu, neu_dot);

  const double out[10] = {wrap360(eq.lon * kRadToDeg), eq.lat * kRadToDeg,
                          wrap360(hz.lon * kRadToDeg), hz.lat * kRadToDeg,
                          range,
                          eq.lon_dot * kRadToDeg, eq.lat_dot * kRadToDeg,
                          hz.lon_dot * kRadToDeg, hz.lat_dot * kRadToDeg,
                          dot3(rho, rho_dot) / range};
  for (int k = 0; k < 10; ++k) topo[k] = out[k];
}

void RAEToECI(double theta, double lat, const double rae[6], const double senPos[3],
              double satPos[3], double satVel[3]) {
  const double range = rae[0];
  if (range < 0.0) {
    for (int k = 0; k < 3; ++k) satPos[k] = satVel[k] = 0.0;
    char msg[160];
    std::snprintf(msg, sizeof msg, "RAEToECI: the range %.6g km is negative", range);
    DllSetLastErrMsg(msg);
    return;
  }
  const double az = rae[1] * kDegToRad, el = rae[2] * kDegToRad;
  const double range_dot = rae[3];
  const double az_dot = rae[4] * kDegToRad, el_dot = rae[5] * kDegToRad;
  const double ca = std::cos(az), sa = std::sin(az), ce = std::cos(el), se = std::sin(el);

  // Horizon components and their rates in the rotating frame.
  const double e = range * ce * sa, n = range * ce * ca, u = range * se;
  const double e_dot = range_dot * ce * sa - range * se * sa * el_dot + range * ce * ca * az_dot;
  const double n_dot = range_dot * ce * ca - range * se * ca * el_dot - range * ce * sa * az_dot;
  const double u_dot = range_dot * se + range * ce * el_dot;

  const Horizon h = horizon_axes(theta, lat * kDegToRad);
  double pos[3], vel[3];
  for (int k = 0; k < 3; ++k) {
    pos[k] = senPos[k] + e * h.east[k] + n * h.north[k] + u * h.up[k];
    vel[k] = e_dot * h.east[k] + n_dot * h.north[k] + u_dot * h.up[k];
  }
  // Back to the inertial rate: add omega x satPos.
  const double w = kEarthRotRadPerSec;
  vel[0] -= w * pos[1];
  vel[1] += w * pos[0];
  for (int k = 0; k < 3; ++k) satPos[k] = pos[k], satVel[k] = vel[k];
}

}  // extern "C"
