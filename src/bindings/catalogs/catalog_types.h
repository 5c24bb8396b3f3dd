// Wrapper type of the Python class TLECatalog, shared by every submodule that takes or
// returns catalogs.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/catalogs/tle_catalog.h"

namespace orv {

struct PyTLECatalog {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  TLECatalog inner;
};

inline PyTLECatalog wrap(TLECatalog c) { return PyTLECatalog{{}, std::move(c)}; }

void bind_tle_catalog(pybind11::module_& m);

}  // namespace orv
