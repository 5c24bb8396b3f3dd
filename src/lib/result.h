// Results of core operations: a value or an error text.
#pragma once

#include "saal/src/result.h"

namespace orv {
using saal::err;
using saal::Error;
using saal::Result;
using saal::Status;
}  // namespace orv
