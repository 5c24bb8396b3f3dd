// Conversion of Python arguments to C++ values, with the system's error texts: a wrong
// type raises TypeError "argument '<name>': ...", an integer out of range OverflowError.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "src/bindings/kit/errors.h"

namespace orv::kit {

namespace py = pybind11;

// "argument 'name': <message>" with the message of the pending Python TypeError; other
// pending errors (OverflowError...) pass unchanged.
[[noreturn]] void raise_argument_error(const char* arg);
[[noreturn]] void raise_argument_type_error(const char* arg, const std::string& message);

// The name of an object's type as Python shows it (its __qualname__).
std::string type_name_of(py::handle obj);

// "'<type name>' object cannot be converted to '<target>'".
std::string cannot_convert(py::handle obj, const char* target);

// A list, a tuple or another collections.abc.Sequence, but not a str.
bool is_list_like(py::handle obj);

// Wrapper classes (one core value behind a borrow flag) declare `using is_wrapper = void;`.
template <class T, class = void>
struct is_wrapper : std::false_type {};
template <class T>
struct is_wrapper<T, std::void_t<typename T::is_wrapper>> : std::true_type {};

// Name of the Python class bound to wrapper W.
template <class W>
std::string class_name() {
  return py::type::of<W>().attr("__name__").template cast<std::string>();
}

template <class T, class Enable = void>
struct From;

template <>
struct From<double> {
  static double convert(py::handle h, const char* arg) {
    if (PyFloat_CheckExact(h.ptr())) return PyFloat_AS_DOUBLE(h.ptr());
    double v = PyFloat_AsDouble(h.ptr());
    if (v == -1.0 && PyErr_Occurred()) raise_argument_error(arg);
    return v;
  }
};

template <>
struct From<long long> {
  static long long convert(py::handle h, const char* arg) {
    long long v = PyLong_AsLongLong(h.ptr());
    if (v == -1 && PyErr_Occurred()) raise_argument_error(arg);
    return v;
  }
};

template <>
struct From<int> {
  static int convert(py::handle h, const char* arg) {
    long long v = From<long long>::convert(h, arg);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      throw overflow_error("out of range integral type conversion attempted");
    return static_cast<int>(v);
  }
};

template <>
struct From<long> {
  static long convert(py::handle h, const char* arg) {
    return static_cast<long>(From<long long>::convert(h, arg));
  }
};

template <>
struct From<unsigned long long> {
  static unsigned long long convert(py::handle h, const char* arg) {
    PyObject* idx = PyNumber_Index(h.ptr());
    if (idx == nullptr) raise_argument_error(arg);
    unsigned long long v = PyLong_AsUnsignedLongLong(idx);
    Py_DECREF(idx);
    if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) raise_argument_error(arg);
    return v;
  }
};

template <>
struct From<unsigned long> {
  static unsigned long convert(py::handle h, const char* arg) {
    return static_cast<unsigned long>(From<unsigned long long>::convert(h, arg));
  }
};

template <>
struct From<bool> {
  static bool convert(py::handle h, const char* arg) {
    if (h.ptr() == Py_True) return true;
    if (h.ptr() == Py_False) return false;
    raise_argument_type_error(arg, cannot_convert(h, "PyBool"));
  }
};

template <>
struct From<std::string> {
  static std::string convert(py::handle h, const char* arg) {
    if (!PyUnicode_Check(h.ptr())) raise_argument_type_error(arg, cannot_convert(h, "PyString"));
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(h.ptr(), &n);
    if (s == nullptr) raise_argument_error(arg);
    return std::string(s, static_cast<std::size_t>(n));
  }
};

template <>
struct From<py::object> {
  static py::object convert(py::handle h, const char*) { return py::reinterpret_borrow<py::object>(h); }
};

template <class T>
struct From<std::optional<T>> {
  static std::optional<T> convert(py::handle h, const char* arg) {
    if (h.is_none()) return std::nullopt;
    return From<T>::convert(h, arg);
  }
};

template <class T>
struct From<std::vector<T>> {
  static std::vector<T> convert(py::handle h, const char* arg) {
    if (PyUnicode_Check(h.ptr())) raise_argument_type_error(arg, "Can't extract `str` to `Vec`");
    if (!PySequence_Check(h.ptr())) raise_argument_type_error(arg, cannot_convert(h, "Sequence"));
    Py_ssize_t n = PySequence_Size(h.ptr());
    if (n < 0) raise_argument_error(arg);
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(h.ptr(), i));
      if (!item) raise_argument_error(arg);
      out.push_back(From<T>::convert(item, arg));
    }
    return out;
  }
};

// A wrapper argument converts to a reference to the Python object's wrapper (not borrowed:
// the caller borrows it as the call requires).
template <class W>
struct From<W*, std::enable_if_t<is_wrapper<W>::value>> {
  static W* convert(py::handle h, const char* arg) {
    if (!py::isinstance<W>(h)) {
      raise_argument_type_error(arg, cannot_convert(h, class_name<W>().c_str()));
    }
    return &h.cast<W&>();
  }
};

// A list argument of wrapper objects, taken whole: a list, tuple or other sequence (not a
// str) of W objects, held alive by `objects` while `items` points into them. Anything else
// raises TypeError "argument '<name>': expected a list of <Class>, got '<type>'", and a list
// holding something else "... got '<type>' holding '<item type>' at index <i>".
template <class W>
struct ListOf {
  std::vector<py::object> objects;
  std::vector<W*> items;
};

template <class W>
struct From<ListOf<W>> {
  static ListOf<W> convert(py::handle h, const char* arg) {
    const std::string expected = "expected a list of " + class_name<W>() + ", got '" + type_name_of(h) + "'";
    if (!is_list_like(h)) raise_argument_type_error(arg, expected);
    const Py_ssize_t n = PySequence_Size(h.ptr());
    if (n < 0) raise_argument_error(arg);
    ListOf<W> out;
    out.objects.reserve(static_cast<std::size_t>(n));
    out.items.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
      py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(h.ptr(), i));
      if (!item) raise_argument_error(arg);
      if (!py::isinstance<W>(item))
        raise_argument_type_error(arg, expected + " holding '" + type_name_of(item) + "' at index " + std::to_string(i));
      out.items.push_back(&item.cast<W&>());
      out.objects.push_back(std::move(item));
    }
    return out;
  }
};

}  // namespace orv::kit
