#include "src/bindings/kit/convert.h"

namespace orv::kit {

std::string cannot_convert(py::handle obj, const char* target) {
  std::string type_name = Py_TYPE(obj.ptr())->tp_name;
  py::object qual = py::reinterpret_steal<py::object>(
      PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())), "__qualname__"));
  if (qual && PyUnicode_Check(qual.ptr())) type_name = PyUnicode_AsUTF8(qual.ptr());
  PyErr_Clear();
  return "'" + type_name + "' object cannot be converted to '" + target + "'";
}

void raise_argument_type_error(const char* arg, const std::string& message) {
  throw type_error("argument '" + std::string(arg) + "': " + message);
}

void raise_argument_error(const char* arg) {
  if (PyErr_ExceptionMatches(PyExc_TypeError)) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    std::string message;
    if (value != nullptr) {
      PyObject* s = PyObject_Str(value);
      if (s != nullptr) {
        const char* u = PyUnicode_AsUTF8(s);
        if (u) message = u;
        Py_DECREF(s);
      }
      PyErr_Clear();
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    raise_argument_type_error(arg, message);
  }
  throw py::error_already_set();
}

}  // namespace orv::kit
