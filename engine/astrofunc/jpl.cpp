// JplSetParameters: the planetary ephemeris setting. The Sun and Moon come from analytic
// series (see sunmoon.cpp), so the file is only recorded, with its validity span.
#include <mutex>
#include <string>

#include "common/guard.h"
#include "saalengine/astrofunc.h"

namespace {
std::mutex g_jpl_mutex;
std::string g_jpl_file;
double g_jpl_start = 0.0, g_jpl_stop = 0.0;
}  // namespace

extern "C" int JplSetParameters(const char* jplFile, double ds50Start, double ds50Stop) {
  return saalengine::guarded("JplSetParameters", [&] {
    std::lock_guard<std::mutex> lock(g_jpl_mutex);
    g_jpl_file = jplFile ? jplFile : "";
    g_jpl_start = ds50Start;
    g_jpl_stop = ds50Stop;
    return 0;
  });
}
