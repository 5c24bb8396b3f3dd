// The binding kit: everything a Python class of the system is built with.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/args.h"
#include "src/bindings/kit/borrow.h"
#include "src/bindings/kit/classes.h"
#include "src/bindings/kit/convert.h"
#include "src/bindings/kit/errors.h"
#include "src/bindings/kit/getset.h"
#include "src/bindings/kit/nogil.h"
#include "src/bindings/kit/submodule.h"

namespace orv::kit {
namespace py = pybind11;
}
