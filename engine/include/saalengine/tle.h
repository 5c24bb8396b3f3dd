/* libtle: TLE lines <-> element arrays and the process-wide element-set store.
 *
 * Element array (64 doubles): 0 satellite number, 1 epoch (ds50 UTC), 2 ndot/2 (types 0, 2),
 * 3 nddot/6 (types 0, 2), 4 B* (types 0, 2), 5 ephemeris type (0, 2, 4, 6), 20 inclination,
 * 21 node, 22 eccentricity, 23 argument of perigee, 24 mean anomaly (deg), 25 mean motion
 * (rev/day), 26 revolution number, 27 element set number, 32 B-term (type 4), 38 AGOM (type 4).
 * Text (513 bytes): 0 classification letter, 1..12 international designator.
 * The store is safe under any number of threads. No C++ exception leaves these functions.
 */
#ifndef SAALENGINE_TLE_H
#define SAALENGINE_TLE_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

/* Adds an element set; returns its new key (> 0), or 0 with the last error set. */
SAAL_API int64_t TleAddSatFrArray(const double xaTle[64], const char* xsTle);
/* Reads two element lines; every field is range-checked (inclination 0-180 deg, node,
 * argument of perigee and mean anomaly 0-360 deg, mean motion above 0 and below 100 rev/day,
 * epoch 1957-2056). Returns 0, or non-zero with both outputs zeroed and the last error naming
 * the line, the columns and the field. */
SAAL_API int TleLinesToArray(const char* line1, const char* line2, double xaTle[64], char* xsTle);
/* Writes columns 1-68 of both lines (no check digits). A field that the lines cannot hold
 * (the reader's ranges) is filled with '*' and the last error names the first such field;
 * the last error is not touched otherwise. Every line written without '*' reads back. */
SAAL_API void TleGPArrayToLines(const double xaTle[64], const char* xsTle, char* line1,
                                char* line2);
/* Modulo-10 checksums of columns 1-68 of each line. errCode is 0, or non-zero with the
 * last error set. Returns errCode. */
SAAL_API int GetCheckSums(const char* line1, const char* line2, int* chkSum1, int* chkSum2,
                          int* errCode);
SAAL_API int TleRemoveSat(int64_t satKey);
/* Engine-internal: copies a stored element set. Returns 0, or non-zero for an unknown key. */
SAAL_API int TleGetSatArrays(int64_t satKey, double xaTle[64], char* xsTle);

SAAL_EXTERN_C_END
#endif
