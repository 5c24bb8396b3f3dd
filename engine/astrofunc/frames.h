// Frame rotations shared inside libastrofunc (engine-internal).
//
// Frames: TEME (true equator, mean equinox of date; the SGP4 output frame), EFG (Earth-fixed,
// Greenwich meridian, pole of date; "PEF"), ECR (Earth-fixed, conventional pole; ITRF-like),
// J2000 (mean equator and equinox of J2000.0, IAU 1976/1980 "FK5" reduction).
// Matrices follow ERFA's convention: v(target) = m * v(source).
#pragma once

namespace saalengine::astro {

// IAU 1982 Greenwich mean sidereal time (rad, [0, 2 pi)) at a UTC day count, taken at the
// UT1 of the loaded time constants.
double gmst_of_utc(double ds50_utc);

// TEME <-> EFG by a rotation of theta (rad) about z. Velocities include the Earth-rotation
// term omega x r (omega = kEarthRotRadPerSec). Outputs may alias inputs.
void teme_to_efg(double theta, const double r[3], const double v[3], double r_out[3],
                 double v_out[3]);
void efg_to_teme(double theta, const double r[3], const double v[3], double r_out[3],
                 double v_out[3]);

// Precession, IAU 1976 (eraPmat76): v(mean of date) = p * v(J2000). TT day count.
void precession_matrix(double ds50_tt, double p[3][3]);

// Mean of date -> TEME of date: IAU 1980 nutation (eraNutm80, all 106 terms) followed by the
// equation of the equinoxes, IAU 1994 (eraEqeq94): TEME = Rz(eqeq) * N * mean. TT day count.
void mean_to_teme_matrix(double ds50_tt, double m[3][3]);

// J2000 -> TEME of date: mean_to_teme * precession. TT day count.
void j2000_to_teme_matrix(double ds50_tt, double m[3][3]);

}  // namespace saalengine::astro
