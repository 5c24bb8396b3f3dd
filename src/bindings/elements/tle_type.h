// Wrapper type of the Python class TLE.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/elements/tle.h"

namespace orv {

struct PyTLE {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  TLE inner;
};

inline PyTLE wrap(const TLE& t) { return PyTLE{{}, t}; }

void bind_tle(pybind11::module_& m);

// Clones of the TLEs of a Python list argument (each shares its key).
std::vector<TLE> tle_list_arg(kit::Args& a, std::size_t i);
// The Epochs of a Python list argument.
std::vector<Epoch> epoch_list_arg(kit::Args& a, std::size_t i);
// Rows of states as a list of lists of new CartesianState objects (the rows are consumed;
// the interpreter lock is held on entry and released for a part of the work).
pybind11::list state_rows_to_py(std::vector<std::vector<CartesianState>>&& rows);
// States as a list of new CartesianState objects (consumed likewise).
pybind11::list states_to_py(std::vector<CartesianState>&& states);

}  // namespace orv
