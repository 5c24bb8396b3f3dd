/* libobs: B3 observation cards and the process-wide observation store.
 *
 * A B3 file holds one 80-column card per line (layout in README.md, "B3 observation
 * cards"). Loading a file reads every card first and stores them only when all were read;
 * a file with one bad card leaves the store as it was. Each stored observation gets a new
 * key (DllNewKey); keys increase in the order the cards were read, file after file.
 *
 * Extended array (128 doubles) of ObsGetAllFields:
 *   0 satellite number, 1 sensor number, 2 time (ds50 UTC), 3 elevation or declination (deg),
 *   4 azimuth or right ascension (deg), 5 range (km), 6 range rate (km/s, 0 for types 5, 9),
 *   7 elevation rate (deg/s), 8 azimuth rate (deg/s), 9 range acceleration (km/s^2),
 *   10 observation type, 11 track indicator, 12 ASTAT, 13 site tag, 14 SPADOC tag,
 *   15 equinox code (types 5 and 9, else 0), 16..18 sensor position (km, types 8 and 9),
 *   19..21 sensor velocity (always 0), 22 1 when the card carries a range else 0,
 *   23 line number of the card in its file; the other positions are 0.
 *
 * All functions are safe from any number of threads at once.
 */
#ifndef SAALENGINE_OBS_H
#define SAALENGINE_OBS_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

#define OBS_EXT_ARRAY_SIZE 128

/* Order codes of ObsGetLoaded. */
#define OBS_ORDER_SAT_TIME 0  /* satellite number, then time, then read order */
#define OBS_ORDER_TIME_SAT 1  /* time, then satellite number, then read order */
#define OBS_ORDER_READ 9      /* the order in which the cards were read (key order) */

/* Reads every B3 card of a file into the store. Returns 0, or non-zero with the last error
 * naming the file (and for a bad card its line, field and columns); nothing of the file is
 * then stored. */
SAAL_API int ObsLoadFile(const char* b3File);

/* Empties the store. Returns 0. */
SAAL_API int ObsRemoveAll(void);

/* Number of observations in the store (-1 with the last error set if it cannot be read). */
SAAL_API int ObsGetCount(void);

/* Writes the keys of every stored observation into keys (room for ObsGetCount() keys) in the
 * given order (OBS_ORDER_*). Returns 0, or non-zero for an unknown order code (last error set,
 * keys untouched). The caller must not let the store grow between ObsGetCount and this call;
 * ObsGetLoadedKeys is the bounded form. */
SAAL_API int ObsGetLoaded(int order, int64_t keys[]);

/* Bounded ObsGetLoaded: writes at most maxKeys keys; returns the number written, or -1 for an
 * unknown order code or a failure such as running out of memory (last error set). */
SAAL_API int ObsGetLoadedKeys(int order, int maxKeys, int64_t keys[]);

/* Every field of one observation. Text outputs (secClass, obsType) are 513-byte buffers:
 * secClass receives the classification character of column 1, obsType the type character
 * of column 75. Numeric outputs, by observation type:
 *   elOrDec  elevation (types 1-4, 8) or declination (types 5, 9), degrees
 *   azOrRA   azimuth (types 1-4, 8) or right ascension (types 5, 9), degrees
 *   range    km (types 2-6, 8, 9; 0 when the card has none)
 *   rangeRate  km/s (types 0, 3, 4); for types 5 and 9 the equinox code (0 of date,
 *              1 mean of year, 2 J2000, 3 B1950)
 *   elRate, azRate (deg/s), rangeAccel (km/s^2): type 4
 *   pos: sensor position X, Y, Z (km, Earth-fixed; types 8 and 9); vel: always 0
 * Every output not given by the type is 0. Returns 0, or non-zero for an unknown key (last
 * error set, outputs zeroed). Any output pointer may be NULL. */
SAAL_API int ObsGetAllFields(int64_t obsKey, char* secClass, int* satNum, int* senNum,
                             double* obsTimeDs50UTC, double* elOrDec, double* azOrRA,
                             double* range, double* rangeRate, double* elRate, double* azRate,
                             double* rangeAccel, char* obsType, int* trackInd, int* astat,
                             int* siteTag, int* spadocTag, double pos[3], double vel[3],
                             double extArr[OBS_EXT_ARRAY_SIZE]);

/* Observation type of a type character: '0'..'9' give 0..9; anything else gives -1 with the
 * last error set. */
SAAL_API int ObsTypeCToI(char obsTypeChar);

SAAL_EXTERN_C_END
#endif
