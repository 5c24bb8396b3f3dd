// One registration function per submodule, called by the module body in this order:
// enums, time, elements, bodies, catalogs, events, propagation, estimation.
#pragma once

#include <pybind11/pybind11.h>

namespace orv {
void register_enums(pybind11::module_& parent);
void register_time(pybind11::module_& parent);
void register_elements(pybind11::module_& parent);
void register_bodies(pybind11::module_& parent);
void register_catalogs(pybind11::module_& parent);
void register_events(pybind11::module_& parent);
void register_propagation(pybind11::module_& parent);
void register_estimation(pybind11::module_& parent);
}  // namespace orv
