/* libsatstate: relative state of two TEME states.
 * Output (100 doubles): 0 range (km), 1 time difference (s, always 0 for two states at one
 * epoch), 2..4 radial, in-track, cross-track position difference of the secondary relative
 * to the primary (km), 5 velocity difference magnitude (km/s), 6..8 radial, in-track,
 * cross-track velocity difference (km/s), 9 beta: angle between the orbit planes (deg),
 * 10 height difference |r2| - |r1| (km), 11 angle between the angular momentum vectors
 * (deg). */
#ifndef SAALENGINE_SATSTATE_H
#define SAALENGINE_SATSTATE_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

SAAL_API int SatStateEphCom_OS(const double priPosVel[6], const double secPosVel[6],
                               double ds50UTC, int flag, double xaDelta[100]);

SAAL_EXTERN_C_END
#endif
