// Solar radiation pressure on the SGP4 mean elements of extended element sets (types 4 and
// 6): the pieces of the model described at the top of srp.cpp (engine-internal). The
// integration over time, with its kept nodes, is srp_cache.h.
#pragma once

#include "core/sgp4_model.h"
#include "sgp4prop/sun_orbit.h"

namespace saalengine::sgp4prop {

struct SrpModel {
  double agom = 0.0;  // Cr A / m, m^2/kg; 0 switches the model off
  SunOrbit sun{};     // the Sun near the epoch (set only when agom != 0)
  bool active() const { return agom != 0.0; }
};

// Sets up the model of an element set with epoch epoch_ds50 (UTC) and the given AGOM.
void srp_init(double epoch_ds50, double agom, SrpModel* out);

// Angles of a mean orbit (rad) with their sines and cosines.
struct FrameAngles {
  double node, sn, cn;   // the node
  double lperi, sl, cl;  // the longitude of perigee node + argp
  double incl, si, ci;   // the inclination
  double th;             // tan(incl / 2), or NaN when not yet known
};

// The SGP4 mean orbit at a time (the core's MeanOrbit) as the model uses it: the angles
// of the turning frames and the equinoctial components of the orbit.
struct SrpFrame {
  double a_km, ecc;
  FrameAngles ang;
  double af, ag;    // e cos(node + argp), e sin(node + argp)
  double psi, chi;  // tan(i/2) cos(node), tan(i/2) sin(node)
  double lambda;    // mean longitude node + argp + M, rad
};
void srp_frame(const sgp4::MeanOrbit& m, SrpFrame* out);
// The same, with the sines and cosines turned from those of nearby angles (of a frame at a
// time near m's, or of the state at m's time) by the differences of the angles, where
// these are below 1/4 rad, and taken afresh elsewhere.
void srp_frame(const sgp4::MeanOrbit& m, const FrameAngles& near, SrpFrame* out);
// The node, longitude of perigee and inclination of a state (the core's StateAngles).
FrameAngles frame_angles(const sgp4::StateAngles& a);

// Radiation-pressure acceleration (km/s^2) at t minutes from the epoch; with `near`, the
// Sun moved from that anomaly (sun_position_near).
void srp_acceleration(const SrpModel& srp, double t_min, double f[3],
                      const SunAnomaly* near = nullptr);

// z: the change of (a_f, a_g) and of (psi, chi) carried in the frames turned by the
// longitude of perigee and by the node of the mean orbit. dz/dt (1/min) on the orbit
// `frame` changed by z under the acceleration f. False when the changed eccentricity
// reaches 1.
bool srp_rate(const SrpFrame& frame, const double f[3], const double z[4], double dz[4]);

// The change (d a_f, d a_g, d chi, d psi) of the equinoctial elements that z is on `frame`.
void srp_delta(const SrpFrame& frame, const double z[4], double delta[4]);

// Adds to r (km) and v (km/s) the two-body difference the change delta makes to the mean
// orbit m (frame = srp_frame(m)); kep (may be null) receives the changed mean elements
// (library order a, e, i, M, node, argp; deg; a and the mean longitude unchanged). False
// (nothing changed) when the changed eccentricity reaches 1. `state`, when given, holds
// the angles of the SGP4 state at m's time, whose eccentric longitude starts Kepler's
// equation.
bool srp_apply(const SrpFrame& frame, const sgp4::MeanOrbit& m, const double delta[4],
               double r[3], double v[3], double kep[6],
               const sgp4::StateAngles* state = nullptr);

}  // namespace saalengine::sgp4prop
