/* libsgp4prop: SGP4/SDP4 propagation of element sets held in the libtle store.
 * WGS-72 constants, AFSPC-compatible mode. Safe under any number of threads: a key
 * removed and re-initialised while another thread propagates it yields either the old or
 * the new state.
 *
 * Full output (64 doubles, Sgp4PropAll): 0 minutes since epoch, 1 ds50 UTC, 2..4 position,
 * 5..7 velocity (TEME, km, km/s), 8..10 geodetic lat, lon (deg), height (km), 15..20 mean
 * Keplerian elements (a, e, i, M, node, argp).
 */
#ifndef SAALENGINE_SGP4PROP_H
#define SAALENGINE_SGP4PROP_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

/* Every function returns 0 or a non-zero status with the last error set: 1..8 SGP4 error
 * conditions, 101 unknown key, 102 invalid argument, 103 unusable element set, 104 and 106
 * radiation-pressure limits, 105 a re-epoched set the lines cannot hold, 107 out of memory or
 * another internal failure, 108 a resonant orbit asked for beyond the resonance integration's
 * reach (250,000 days from the epoch). */
SAAL_API int Sgp4InitSat(int64_t satKey);
SAAL_API int Sgp4RemoveSat(int64_t satKey);
SAAL_API int Sgp4PropDs50UtcPosVel(int64_t satKey, double ds50UTC, double pos[3], double vel[3]);
/* timeType 0: timeIn is minutes since epoch; 1: days since 1950 UTC. */
SAAL_API int Sgp4PropAll(int64_t satKey, int timeType, double timeIn, double xaSgp4Out[64]);
SAAL_API int Sgp4ReepochTLE(int64_t satKey, double reEpochDs50UTC, char* line1Out, char* line2Out);
/* Mean equinoctial elements (astrofunc layout) and their rates per day. */
SAAL_API int XpGetNativeElts(int64_t satKey, double ds50UTC, double xaEqnx[6], double xaEqnxDot[6]);

SAAL_EXTERN_C_END
#endif
