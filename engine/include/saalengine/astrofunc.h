/* libastrofunc: frame rotations, geodesy, topocentric quantities, element conversions,
 * mean-motion relations and the Sun and Moon.
 *
 * Units: km, km/s, degrees (angle arguments named theta are radians), day counts since
 * 1950 on the UTC scale unless named otherwise. Array layouts:
 *   Keplerian (6):   a, e, i, M, node, argp
 *   equinoctial (6): a_f, a_g, chi, psi, mean longitude (deg), mean motion (rev/day)
 *   geodetic (3):    latitude (deg), longitude (deg), altitude (km), WGS-72 ellipsoid
 *   topo (10):       RA, Dec, Az, El (deg), range (km), RA rate, Dec rate, Az rate,
 *                    El rate (deg/s), range rate (km/s)
 *   RAE (6):         range (km), Az, El (deg), range rate (km/s), Az rate, El rate (deg/s)
 * All functions are safe from any number of threads at once.
 */
#ifndef SAALENGINE_ASTROFUNC_H
#define SAALENGINE_ASTROFUNC_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

SAAL_API void ECRToEFGTime(double ds50UTC, const double posECR[3], const double velECR[3],
                           double posEFG[3], double velEFG[3]);
SAAL_API void EFGToECRTime(double ds50UTC, const double posEFG[3], const double velEFG[3],
                           double posECR[3], double velECR[3]);
SAAL_API void EFGToECITime(double ds50UTC, const double posEFG[3], const double velEFG[3],
                           double posECI[3], double velECI[3]);
SAAL_API void ECIToEFGTime(double ds50UTC, const double posECI[3], const double velECI[3],
                           double posEFG[3], double velEFG[3]);
/* TEME of date <-> J2000. spectr is accepted and ignored; nutationTerms is 4..106 (the
 * number of IAU-1980 series terms used). Returns 0. */
SAAL_API int RotDateToJ2K(int spectr, int nutationTerms, double ds50TAI, const double posDate[3],
                          const double velDate[3], double posJ2K[3], double velJ2K[3]);
SAAL_API int RotJ2KToDate(int spectr, int nutationTerms, double ds50TAI, const double posJ2K[3],
                          const double velJ2K[3], double posDate[3], double velDate[3]);

SAAL_API void EFGPosToLLH(const double posEFG[3], double llh[3]);
SAAL_API void LLHToEFGPos(const double llh[3], double posEFG[3]);
SAAL_API void LLHToXYZTime(double ds50UTC, const double llh[3], double xyz[3]);
SAAL_API void XYZToLLH(double thetaG, const double xyz[3], double llh[3]);
SAAL_API void XYZToLLHTime(double ds50UTC, const double xyz[3], double llh[3]);

/* theta: local sidereal angle (rad); lat: geodetic latitude (deg). */
SAAL_API void ECIToTopoComps(double theta, double lat, const double senPos[3],
                             const double satPos[3], const double satVel[3], double topo[10]);
SAAL_API void RAEToECI(double theta, double lat, const double rae[6], const double senPos[3],
                       double satPos[3], double satVel[3]);
/* yrOfEqnx: 0 of date, 1 mean of year, 2 J2000, 3 B1950. */
SAAL_API void RotRADec_EqnxToDate(int nutationTerms, int yrOfEqnx, double ds50UTC, double raIn,
                                  double decIn, double* raOut, double* decOut);
SAAL_API void RotRADec_DateToEqnx(int nutationTerms, int yrOfEqnx, double ds50UTC, double raIn,
                                  double decIn, double* raOut, double* decOut);
/* Epoch-to-epoch rotation: dir 1: mean of date at ds50In -> mean of date at ds50Out;
 * dir 2: TEME of date at ds50In -> TEME of date at ds50Out. Equal epochs: no change. */
SAAL_API void RotRADecl(int nutationTerms, int dir, double ds50UTCIn, double raIn, double decIn,
                        double ds50UTCOut, double* raOut, double* decOut);
SAAL_API void RaDecToAzElTime(double ds50UTC, double lat, double lon, double ra, double dec,
                              double* az, double* el);

SAAL_API void PosVelToKep(const double pos[3], const double vel[3], double kep[6]);
SAAL_API void KepToPosVel(const double kep[6], double pos[3], double vel[3]);
SAAL_API void EqnxToKep(const double eqnx[6], double kep[6]);
SAAL_API void KepToEqnx(const double kep[6], double eqnx[6]);
/* Osculating Keplerian elements at a TLE epoch -> SGP4 (Brouwer) mean elements. */
SAAL_API void KepOscToMean(const double oscKep[6], double meanKep[6]);

/* Semi-major axis (km) <-> mean motion (rev/day), WGS-72 mu. */
SAAL_API double AToN(double a);
SAAL_API double NToA(double n);
SAAL_API double BrouwerToKozai(double eccen, double incli, double nBrouwer);
SAAL_API double KozaiToBrouwer(double eccen, double incli, double nKozai);

/* Records the planetary ephemeris file and its validity span. The Sun and Moon come from
 * analytic series; the file's content is not read. Returns 0, or 1 with the last error set
 * when the name cannot be kept (out of memory). */
SAAL_API int JplSetParameters(const char* jplFile, double ds50Start, double ds50Stop);
/* Geocentric Sun and Moon positions (km) in TEME of date. */
SAAL_API void JplCompSunMoonPos(double ds50UTC, double sunPos[3], double moonPos[3]);

SAAL_EXTERN_C_END
#endif
