// Python-facing errors of the binding kit.
//
// Core code reports ordinary failures as error texts; the bindings turn them into the
// exception the operation calls for by throwing one of the types below. A broken
// invariant is a Panic, raised to Python as PanicException (derived from BaseException).
#pragma once

#include <Python.h>

#include <exception>
#include <string>

#include "src/lib/panic.h"

namespace orv::kit {

// An exception of a given Python type with a message.
class PyError : public std::exception {
 public:
  PyError(PyObject* type, std::string message) : type_(type), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  PyObject* type() const { return type_; }
  const std::string& message() const { return message_; }

 private:
  PyObject* type_;
  std::string message_;
};

inline PyError type_error(std::string m) { return PyError(PyExc_TypeError, std::move(m)); }
inline PyError value_error(std::string m) { return PyError(PyExc_ValueError, std::move(m)); }
inline PyError runtime_error(std::string m) { return PyError(PyExc_RuntimeError, std::move(m)); }
inline PyError key_error(std::string m) { return PyError(PyExc_KeyError, std::move(m)); }
inline PyError overflow_error(std::string m) { return PyError(PyExc_OverflowError, std::move(m)); }
inline PyError attribute_error(std::string m) { return PyError(PyExc_AttributeError, std::move(m)); }
inline PyError index_error(std::string m) { return PyError(PyExc_IndexError, std::move(m)); }

// A broken invariant: becomes PanicException carrying the message.
using orv::Panic;
using orv::unwrap_failed;

// The process-wide PanicException type ("pyo3_runtime.PanicException"), created on first use.
PyObject* panic_exception_type();

// Sets the Python error indicator from the exception currently being handled. Used at
// every boundary where C++ returns to the interpreter outside pybind11's own dispatch.
void set_python_error_from_current();

// Registers the translator that pybind11 uses for the kit's exception types.
void register_exception_translators();

}  // namespace orv::kit
