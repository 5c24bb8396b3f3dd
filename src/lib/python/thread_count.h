// get_thread_count() and set_thread_count(count): the size of the process-wide pool.
#pragma once

#include <pybind11/pybind11.h>

namespace orv {
void register_thread_count_functions(pybind11::module_& m);
}
