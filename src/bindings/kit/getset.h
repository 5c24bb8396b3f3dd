// Attribute descriptors of the system's classes: a getter, and optionally a setter.
// Assigning to a read-only attribute raises AttributeError "attribute '<name>' of
// '<Class>' objects is not writable"; deleting any attribute raises AttributeError
// ("can't delete attribute" where there is a setter).
#pragma once

#include <pybind11/pybind11.h>

#include <functional>

namespace orv::kit {

namespace py = pybind11;

using Getter = std::function<py::object(py::handle self)>;
using Setter = std::function<void(py::handle self, py::handle value)>;

void add_getset(py::handle cls, const char* name, Getter get, Setter set = nullptr,
                const char* doc = nullptr);

}  // namespace orv::kit
