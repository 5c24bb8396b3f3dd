// The Python enumeration classes: one instance per variant as a class attribute, a
// `value` getter, a repr "<Class>.<Variant>", == and != between instances of the same
// class (anything else: NotImplemented), no constructor and no hash.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "src/bindings/kit/kit.h"

namespace orv {

template <class E>
struct PyEnum {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  E value;
};

namespace kit {

// `value_of` gives the Python `value` (a str or an int) of a variant.
template <class E, class V>
void bind_enum(py::module_& m, const char* class_name,
               std::vector<std::pair<const char*, E>> variants, V (*value_of)(E)) {
  using W = PyEnum<E>;
  Class<W> c(m, class_name);
  c.no_constructor().unhashable();
  c.getter("value", [value_of](const W& w) { return value_of(w.value); });
  std::string prefix = std::string(class_name) + ".";
  auto names = std::make_shared<std::vector<std::pair<const char*, E>>>(variants);
  c.slot("__repr__", [prefix, names](py::handle self) {
    E v = self.cast<W&>().value;
    for (auto& [n, e] : *names)
      if (e == v) return py::str(prefix + n);
    return py::str(prefix + "?");
  });
  c.slot("__eq__", [](py::handle self, py::handle other) -> py::object {
    if (!py::isinstance<W>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return py::bool_(self.cast<W&>().value == other.cast<W&>().value);
  });
  c.slot("__ne__", [](py::handle self, py::handle other) -> py::object {
    if (!py::isinstance<W>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
    return py::bool_(self.cast<W&>().value != other.cast<W&>().value);
  });
  c.unhashable();
  for (auto& [n, e] : variants) c.py_class().attr(n) = py::cast(W{{}, e});
}

}  // namespace kit
}  // namespace orv
