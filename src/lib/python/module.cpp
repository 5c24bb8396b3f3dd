// Module entry: the native module `_orvantis`, its twin `register_bindings`, and the
// module body that installs the logging bridge and registers the eight submodules.
#include <pybind11/pybind11.h>

#include <atomic>

#include "src/bindings/kit/kit.h"
#include "src/bindings/registration.h"
#include "src/lib/python/logging_bridge.h"
#include "src/lib/python/thread_count.h"

namespace py = pybind11;

namespace orv {

namespace {

// Per module definition: the interpreter that first imported it and the built module.
struct ModuleCell {
  PyModuleDef def;
  std::atomic<int64_t> interpreter{-1};
  PyObject* module = nullptr;
};

// m_size 0: a later import of the same extension calls the initialiser again (which
// returns the module built the first time) instead of copying the module's dictionary.
ModuleCell g_orvantis_cell{{PyModuleDef_HEAD_INIT, "_orvantis", "", 0, nullptr, nullptr,
                            nullptr, nullptr, nullptr}};
ModuleCell g_twin_cell{{PyModuleDef_HEAD_INIT, "register_bindings", "", 0, nullptr, nullptr,
                        nullptr, nullptr, nullptr}};

void register_bindings(py::module_& m) {
  // Text signatures come from each function's own docstring.
  py::options options;
  options.disable_function_signatures();
  kit::register_exception_translators();

  pylog::install();

  register_enums(m);
  register_time(m);
  register_elements(m);
  register_bodies(m);
  register_catalogs(m);
  register_events(m);
  register_propagation(m);
  register_estimation(m);

  register_thread_count_functions(m);
}

void refuse_subinterpreter() {
  PyErr_SetString(PyExc_ImportError,
                  "PyO3 modules do not yet support subinterpreters, see "
                  "https://github.com/PyO3/pyo3/issues/576");
}

PyObject* module_init(ModuleCell& cell) {
  try {
    PyInterpreterState* interp = PyInterpreterState_Get();
    int64_t id = PyInterpreterState_GetID(interp);
    if (id == -1) {
      if (!PyErr_Occurred())
        PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
      return nullptr;
    }
    // Only the main interpreter may import, whichever interpreter comes first: the
    // binding library's start-up (get_internals) takes the GIL through the main
    // interpreter's thread state, which in a sub-interpreter waits for ever on the GIL
    // this thread already holds. A refused import records nothing, so the main
    // interpreter can still import afterwards.
    if (interp != PyInterpreterState_Main()) {
      refuse_subinterpreter();
      return nullptr;
    }
    int64_t expected = -1;
    if (!cell.interpreter.compare_exchange_strong(expected, id) && expected != id) {
      refuse_subinterpreter();
      return nullptr;
    }
    if (cell.module != nullptr) {
      Py_INCREF(cell.module);
      return cell.module;
    }
    pybind11::detail::get_internals();
    PyObject* raw = PyModule_Create(&cell.def);
    if (raw == nullptr) return nullptr;
    auto m = py::reinterpret_steal<py::module_>(raw);
    register_bindings(m);
    cell.module = m.inc_ref().ptr();  // the cell keeps its own reference for good
    return m.release().ptr();
  } catch (...) {
    kit::set_python_error_from_current();
    return nullptr;
  }
}

}  // namespace

}  // namespace orv

extern "C" PYBIND11_EXPORT PyObject* PyInit__orvantis() {
  return orv::module_init(orv::g_orvantis_cell);
}

extern "C" PYBIND11_EXPORT PyObject* PyInit_register_bindings() {
  return orv::module_init(orv::g_twin_cell);
}
