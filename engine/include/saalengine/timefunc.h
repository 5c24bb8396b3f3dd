/* libtimefunc: time scales, calendar conversions, DTG texts and Greenwich angles.
 *
 * Day counts are days since 1950 January 0.0 (ds50): 1950-01-01 00:00 is 1.0 and
 * JD = ds50 + 2433281.5. All functions are safe from any number of threads at once.
 */
#ifndef SAALENGINE_TIMEFUNC_H
#define SAALENGINE_TIMEFUNC_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

/* Loads a time-constants file (format in the README: one record per line with the date,
 * TAI-UTC, UT1-UTC and polar motion x, y). Replaces what was loaded before. Returns 0, or
 * non-zero with the last error naming the file or line. */
SAAL_API int TConLoadFile(const char* tconFile);

/* Engine-internal: removes loaded time constants (the built-in leap-second table and
 * UT1 = UTC, no polar motion are then in force). */
SAAL_API void TConRemoveAll(void);

/* Engine-internal: polar motion (arcseconds) interpolated from the loaded time constants at
 * a UTC count; 0, 0 when none are loaded or the date is outside them. */
SAAL_API void TConGetPolarMotion(double ds50UTC, double* xpArcsec, double* ypArcsec);

SAAL_API double UTCToTAI(double ds50UTC);
SAAL_API double TAIToUTC(double ds50TAI);
SAAL_API double UTCToUT1(double ds50UTC);
SAAL_API double TAIToUT1(double ds50TAI);
/* ET is TT here: TAI + 32.184 s. */
SAAL_API double UTCToET(double ds50UTC);

/* Reads any of the DTG forms written below, or a plain "YYDDD.DDDDDDDD" epoch. NaN with the
 * last error set when the text cannot be read. */
SAAL_API double DTGToUTC(const char* dtg);
/* "YYDDDHHMMSS.SSS", years 1957 to 2056 only (the two-digit years DTGToUTC reads). Each
 * writer gives the empty text, with the last error set, for a count it cannot write: not
 * finite, or a year outside 0000-9999 (1957-2056 here). */
SAAL_API void UTCToDTG15(double ds50UTC, char* dtg15);
/* "YYYY/DDD.DDDDDDDD" */
SAAL_API void UTCToDTG17(double ds50UTC, char* dtg17);
/* "YYYYMonDDHHMMSS.SSS", e.g. 1956Jan01120000.000 */
SAAL_API void UTCToDTG19(double ds50UTC, char* dtg19);
/* "YYYY/DDD HHMM SS.SSS" */
SAAL_API void UTCToDTG20(double ds50UTC, char* dtg20);

SAAL_API void UTCToYrDays(double ds50UTC, int* year, double* dayOfYear);
/* 1 January 00:00 of year is dayOfYear 1.0. */
SAAL_API double YrDaysToUTC(int year, double dayOfYear);
SAAL_API void UTCToTimeComps2(double ds50UTC, int* year, int* month, int* day, int* hour,
                              int* minute, double* second);
/* Out-of-range components normalise as a calendar does (month 13 is January of the next
 * year, second 60 is the next minute). */
SAAL_API double TimeComps2ToUTC(int year, int month, int day, int hour, int minute,
                                double second);

/* Greenwich angles of a UT1 count, radians in [0, 2 pi). */
SAAL_API double ThetaGrnwchFK4(double ds50UT1);
SAAL_API double ThetaGrnwchFK5(double ds50UT1);

SAAL_EXTERN_C_END
#endif
