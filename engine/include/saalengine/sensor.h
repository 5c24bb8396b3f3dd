/* libsensor: sensor files and the process-wide sensor store.
 *
 * A sensor file is a text of keyword lines, one block per sensor (format in README.md,
 * "Sensor files"). Loading reads the whole file first and stores its sensors only when all
 * were read; a file with one bad line leaves the store as it was. Each stored sensor gets
 * a new key (DllNewKey); keys increase in the order the sensors were read, file after file.
 *
 * Sensor array (128 doubles) of SensorDataToArray:
 *   0   sensor number (1..999)
 *   3   minimum range (km; 0: no minimum)
 *   4   maximum range (km; 0: no maximum)
 *   5   minimum elevation (deg; 0: the horizon)
 *   6   optical flag: 1 for an optical sensor (telescope or laser), 0 otherwise
 *   7   ranging flag: 1 when the sensor measures range (radar, laser), 0 otherwise
 *   10  location type: 1 EFG position, 2 ECR position, 3 geodetic, 4 no fixed location
 *   11..13  types 1, 2: X, Y, Z (km); type 3: latitude (deg), longitude (deg), altitude (km,
 *           WGS-72 ellipsoid); type 4: 0
 *   14, 15  azimuth sector (deg): the sensor looks from azimuth 14 clockwise to azimuth 15
 *           (default 0 and 360: every azimuth)
 *   110, 111  angular sigmas (deg): azimuth or right ascension, elevation or declination
 *   112  range sigma (km)
 *   113  range-rate sigma (km/s)
 *   114, 115  angular-rate sigmas (deg/s)
 *   every other position is 0; a sigma not given in the file is 0.
 * Sensor text (513 bytes): bytes 0..2 the sensor number as three digits with leading zeros,
 * bytes 3..26 the description padded with blanks to 24 bytes, then NUL bytes.
 *
 * All functions are safe from any number of threads at once.
 */
#ifndef SAALENGINE_SENSOR_H
#define SAALENGINE_SENSOR_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

#define SENSOR_ARRAY_SIZE 128

/* Order codes of SensorGetLoaded. */
#define SENSOR_ORDER_NUMBER 0  /* ascending sensor number, then load order */
#define SENSOR_ORDER_LOAD 2    /* the order in which the sensors were loaded (key order) */

/* Reads a sensor file into the store. Returns 0, or non-zero with the last error naming the
 * file (and for a bad line its number and what is wrong); nothing of the file is then
 * stored. */
SAAL_API int SensorLoadFile(const char* sensorFile);

/* Empties the store. Returns 0. */
SAAL_API int SensorRemoveAll(void);

/* Number of sensors in the store (-1 with the last error set if it cannot be read). */
SAAL_API int SensorGetCount(void);

/* Writes the keys of every stored sensor into keys (room for SensorGetCount() keys) in the
 * given order (SENSOR_ORDER_*). Returns 0, or non-zero for an unknown order code (last error
 * set, keys untouched). */
SAAL_API int SensorGetLoaded(int order, int64_t keys[]);

/* Bounded SensorGetLoaded: writes at most maxKeys keys; returns the number written, or -1 for
 * an unknown order code or a failure such as running out of memory (last error set). */
SAAL_API int SensorGetLoadedKeys(int order, int maxKeys, int64_t keys[]);

/* Key of the sensor with this number (the one loaded last when several share it), or 0 with
 * the last error set when no such sensor is loaded. */
SAAL_API int64_t SensorGetSenKey(int senNum);

/* The sensor array and text (layouts above) of a stored sensor. Returns 0, or non-zero for
 * an unknown key (last error set, outputs zeroed). Either output may be NULL. */
SAAL_API int SensorDataToArray(int64_t senKey, double xa[SENSOR_ARRAY_SIZE], char* senText);

SAAL_EXTERN_C_END
#endif
