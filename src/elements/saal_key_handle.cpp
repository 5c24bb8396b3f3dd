/*
 * Unloads a satellite key from SGP4, then from the element-set store.
 */
#include "src/elements/saal_key_handle.h"

#include "saal/src/sgp4.h"
#include "saal/src/tle.h"

namespace orv {

SAALKeyHandle::~SAALKeyHandle() {
  // Key 0 means nothing was loaded.
  if (key_ == 0) return;
  (void)saal::sgp4::remove(key_);
  saal::tle::remove(key_);
}

}  // namespace orv
