/*
 * Turns C++ exceptions into Python errors, either in callbacks that catch the exceptions
 * themselves or through the translator registered with pybind11. PyError keeps its own Python type
 * and message. Panic, and C++ exceptions the callback path does not recognise, become
 * PanicException, which is created on first use.
 */
#include "src/bindings/kit/errors.h"

#include <pybind11/pybind11.h>

#include <mutex>
#include <new>

namespace py = pybind11;

namespace orv::kit {

PyObject* panic_exception_type() {
  // Created once per process; the interpreter lock is held by every caller.
  static PyObject* type = nullptr;
  // If creation fails, type stays null, so the next call tries again.
  if (type == nullptr) {
    type = PyErr_NewExceptionWithDoc(
        "pyo3_runtime.PanicException",
        "\nThe exception raised when a broken invariant is detected.\n\nLike SystemExit, "
        "this exception is derived from BaseException so that it will typically propagate "
        "all the way through the stack and cause the Python interpreter to exit.\n",
        PyExc_BaseException, nullptr);
  }
  return type;
}

namespace {
void set_panic(const char* message) {
  PyObject* type = panic_exception_type();
  if (type == nullptr) return;  // error already set by the failed creation
  PyErr_SetString(type, message);
}
}  // namespace

void set_python_error_from_current() {
  // Must run inside a catch block, because the bare throw rethrows the exception currently being
  // handled.
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const PyError& e) {
    PyErr_SetString(e.type(), e.message().c_str());
  } catch (const Panic& e) {
    set_panic(e.what());
  } catch (py::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    set_panic(e.what());
  } catch (...) {
    set_panic("unknown C++ exception");
  }
}

void register_exception_translators() {
  // Exceptions other than PyError and Panic leave the lambda, so pybind11 hands them to its other
  // translators.
  py::register_exception_translator([](std::exception_ptr p) {
    if (!p) return;
    try {
      std::rethrow_exception(p);
    } catch (const PyError& e) {
      PyErr_SetString(e.type(), e.message().c_str());
    } catch (const Panic& e) {
      set_panic(e.what());
    }
  });
}

}  // namespace orv::kit
