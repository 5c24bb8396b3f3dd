/*
 * Helpers behind the argument converters: type names for error texts, the sequence test used by
 * list arguments, and the step that turns a pending Python error into an argument error. A
 * TypeError raised while converting argument 'n' leaves as TypeError "argument 'n': <its
 * message>". Any other pending error, such as OverflowError, is rethrown unchanged through
 * error_already_set.
 */
#include "src/bindings/kit/convert.h"

namespace orv::kit {

std::string type_name_of(py::handle obj) {
  std::string type_name = Py_TYPE(obj.ptr())->tp_name;
  py::object qual = py::reinterpret_steal<py::object>(
      PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj.ptr())), "__qualname__"));
  // __qualname__ replaces tp_name only when it is a str. A failed lookup keeps tp_name, and the
  // clear below drops its error.
  if (qual && PyUnicode_Check(qual.ptr())) type_name = PyUnicode_AsUTF8(qual.ptr());
  PyErr_Clear();
  return type_name;
}

std::string cannot_convert(py::handle obj, const char* target) {
  return "'" + type_name_of(obj) + "' object cannot be converted to '" + target + "'";
}

bool is_list_like(py::handle obj) {
  if (PyList_Check(obj.ptr()) || PyTuple_Check(obj.ptr())) return true;
  if (PyUnicode_Check(obj.ptr())) return false;
  // Looked up under the interpreter lock (no static guard, which a thread waiting on it
  // while holding the lock could deadlock) and held for the life of the process.
  static PyObject* sequence = nullptr;
  if (sequence == nullptr) {
    PyObject* abc = PyImport_ImportModule("collections.abc");
    PyObject* type = abc != nullptr ? PyObject_GetAttrString(abc, "Sequence") : nullptr;
    Py_XDECREF(abc);
    PyErr_Clear();
    if (type == nullptr) return false;
    // The import can run Python code and let another thread store the type first. The recheck
    // keeps the stored type and drops this reference.
    if (sequence == nullptr) sequence = type; else Py_DECREF(type);
  }
  const int is = PyObject_IsInstance(obj.ptr(), sequence);
  // A failing isinstance check counts as not a sequence.
  if (is < 0) PyErr_Clear();
  return is == 1;
}

void raise_argument_type_error(const char* arg, const std::string& message) {
  throw type_error("argument '" + std::string(arg) + "': " + message);
}

void raise_argument_error(const char* arg) {
  // For example, an integer argument 'n' given a str: the pending TypeError's text is read and
  // raised again as "argument 'n': " followed by that text.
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
      // If str() or UTF-8 encoding of the error fails, the message stays empty and that secondary
      // error is discarded.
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
