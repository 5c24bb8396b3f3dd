// The engine start-up runs when the shared object is loaded, before Python runs any of
// the module's code: key mode, time constants and planetary ephemeris.
#include "saal/src/lib.h"

namespace {
__attribute__((constructor)) void orvantis_engine_startup() { saal::initialize(); }
}  // namespace
