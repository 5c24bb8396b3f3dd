/*
 * Installs attribute descriptors from C-level getset definitions whose closure points at a pair of
 * std::function callbacks. Two trampolines call these callbacks and turn any C++ exception into a
 * Python error, since none may cross back into the interpreter.
 */
#include "src/bindings/kit/getset.h"

#include <cstring>

#include "src/bindings/kit/errors.h"

namespace orv::kit {

namespace {

struct Closure {
  Getter get;
  Setter set;
};

PyObject* getter_trampoline(PyObject* self, void* closure) {
  auto* c = static_cast<Closure*>(closure);
  try {
    // release() hands the new reference over to the interpreter.
    return c->get(self).release().ptr();
  } catch (...) {
    set_python_error_from_current();
    return nullptr;
  }
}

int setter_trampoline(PyObject* self, PyObject* value, void* closure) {
  // A null value means the attribute is being deleted with del.
  if (value == nullptr) {
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    return -1;
  }
  auto* c = static_cast<Closure*>(closure);
  try {
    c->set(self, value);
    return 0;
  } catch (...) {
    set_python_error_from_current();
    return -1;
  }
}

}  // namespace

void add_getset(py::handle cls, const char* name, Getter get, Setter set, const char* doc) {
  // Descriptors live as long as their class, i.e. for the life of the process.
  auto* closure = new Closure{std::move(get), std::move(set)};
  auto* def = new PyGetSetDef{};
  def->name = strdup(name);
  // A null slot makes CPython itself report the attribute as not readable or not writable.
  def->get = closure->get ? getter_trampoline : nullptr;
  def->set = closure->set ? setter_trampoline : nullptr;
  def->doc = doc ? strdup(doc) : nullptr;
  def->closure = closure;
  PyObject* descr = PyDescr_NewGetSet(reinterpret_cast<PyTypeObject*>(cls.ptr()), def);
  if (descr == nullptr) throw py::error_already_set();
  int rc = PyObject_SetAttrString(cls.ptr(), name, descr);
  // After the assignment the class holds its own reference to the descriptor.
  Py_DECREF(descr);
  if (rc != 0) throw py::error_already_set();
}

}  // namespace orv::kit
