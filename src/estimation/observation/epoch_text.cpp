/*
 * Formats an epoch's raw day count as calendar text through the libraries' component split, using
 * fixed-width zero-padded fields.
 */
#include "src/estimation/observation/epoch_text.h"

#include <fmt/format.h>

#include "saal/src/time.h"

namespace orv {

std::string ymd_text(const Epoch& epoch) {
  const auto c = saal::time::ds50_to_ymd_components(epoch.days_since_1950);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:06.3f}", c.year, c.month, c.day, c.hour,
                     c.minute, c.second);
}

}  // namespace orv
