// A satellite seen through the key under which a collection holds it (the key need not
// equal the satellite's own id). Collections hand their members to the reports that go
// through them as a list of these, in their own member order.
#pragma once

#include <string>

#include "src/bodies/satellite.h"

namespace orv {

struct SatelliteMember {
  const std::string* key;
  const Satellite* satellite;
};

}  // namespace orv
