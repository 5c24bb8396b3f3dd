/* libdllmain: error texts and key mode shared by every engine library. */
#ifndef SAALENGINE_DLLMAIN_H
#define SAALENGINE_DLLMAIN_H
#include "common.h"
SAAL_EXTERN_C_BEGIN

/* Copies the calling thread's last error text into msg (513 bytes). An empty text when
 * nothing failed on this thread since it started. */
SAAL_API void GetLastErrMsg(char* msg);

/* Sets the key mode of every library (1: keys are unique 64-bit integers that never repeat
 * within the process). Returns 0, or 1 for a mode other than 0, 1 or 2. */
SAAL_API int SetAllKeyMode(int mode);

/* The key mode last set (0 until SetAllKeyMode is called). */
SAAL_API int GetAllKeyMode(void);

/* Engine-internal: record msg (cut at 512 bytes) as this thread's last error. */
SAAL_API void DllSetLastErrMsg(const char* msg);

/* Engine-internal: a fresh process-wide key, strictly increasing from 1. Thread-safe. */
SAAL_API int64_t DllNewKey(void);

SAAL_EXTERN_C_END
#endif
