#include "saal/src/astro.h"

#include "saal/src/lib.h"
#include "saalengine/astrofunc.h"
#include "saalengine/timefunc.h"

namespace saal::astro {

void set_jpl_ephemeris_file_path(const std::string& path) {
  GetSetString buf(path);
  double start = YrDaysToUTC(1960, 1.0);
  double end = YrDaysToUTC(2050, 1.0);
  (void)JplSetParameters(buf.c_str(), start, end);
}

}  // namespace saal::astro
