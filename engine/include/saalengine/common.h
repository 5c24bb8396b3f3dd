/* Orvantis engine: conventions shared by the eight engine libraries.
 *
 *  - Every text field is a buffer of SAAL_TEXT_LEN + 1 (513) bytes, NUL-terminated.
 *  - Epochs are days since 1950 January 0.0 (1950-01-01 00:00 is 1.0; JD = ds50 + 2433281.5)
 *    on the UTC scale unless the function name says otherwise (TAI, UT1, ET = TT).
 *  - Functions that can fail return an int status, 0 on success; the error text is then
 *    available from GetLastErrMsg (kept per thread). No C++ exception leaves an engine
 *    function: running out of memory is a failure like any other, reported by the
 *    function's own convention with a last error "<function>: out of memory".
 *  - Satellite, observation and sensor keys are 64-bit integers > 0.
 */
#ifndef SAALENGINE_COMMON_H
#define SAALENGINE_COMMON_H

#include <stdint.h>

#define SAAL_TEXT_LEN 512

#if defined(__GNUC__)
#define SAAL_API __attribute__((visibility("default")))
#else
#define SAAL_API
#endif

#ifdef __cplusplus
#define SAAL_EXTERN_C_BEGIN extern "C" {
#define SAAL_EXTERN_C_END }
#else
#define SAAL_EXTERN_C_BEGIN
#define SAAL_EXTERN_C_END
#endif

#endif
