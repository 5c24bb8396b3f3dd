// Positional and keyword argument parsing of the system's functions and methods.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "src/bindings/kit/borrow.h"
#include "src/bindings/kit/convert.h"

namespace orv::kit {

// The arguments of one call, matched to the parameter names in order. The first
// `required` parameters must be given; the others may be absent.
class Args {
 public:
  Args(std::string qualname, const std::vector<const char*>& names, std::size_t required,
       const py::args& args, const py::kwargs& kwargs);

  // Present (given, possibly None).
  bool has(std::size_t i) const { return slots_[i].ptr() != nullptr; }
  py::handle raw(std::size_t i) const { return slots_[i]; }
  const char* name(std::size_t i) const { return names_[i]; }

  template <class T>
  T get(std::size_t i) const {
    return From<T>::convert(slots_[i], names_[i]);
  }
  // Absent or None: nullopt.
  template <class T>
  std::optional<T> opt(std::size_t i) const {
    if (!has(i) || slots_[i].is_none()) return std::nullopt;
    return From<T>::convert(slots_[i], names_[i]);
  }
  // A wrapper argument (not borrowed).
  template <class W>
  W& obj(std::size_t i) const {
    return *From<W*>::convert(slots_[i], names_[i]);
  }

 private:
  const std::vector<const char*>& names_;
  std::vector<py::handle> slots_;
};

// Copies of the core values of a list argument of wrapper objects (each read under a
// shared borrow), e.g. the TLEs of a list of TLE objects.
template <class W>
std::vector<std::decay_t<decltype(W::inner)>> inner_list(Args& a, std::size_t i) {
  auto objs = a.get<std::vector<W*>>(i);
  std::vector<std::decay_t<decltype(W::inner)>> out;
  out.reserve(objs.size());
  for (W* p : objs) {
    Ref<W> r(*p);
    out.push_back(r->inner);
  }
  return out;
}

}  // namespace orv::kit
