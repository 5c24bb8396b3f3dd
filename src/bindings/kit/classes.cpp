#include "src/bindings/kit/classes.h"

#include <cstring>
#include <new>
#include <string>
#include <mutex>
#include <unordered_map>

namespace orv::kit {

namespace pyd = pybind11::detail;

namespace {

// pybind11's allocator throws (through the interpreter, which ends the process) when the
// type has no bound C++ class, i.e. for the common base itself.
PyObject* guarded_object_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  try {
    return pyd::pybind11_object_new(type, args, kwargs);
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (...) {
    PyErr_Format(PyExc_TypeError, "cannot create '%s' instances", type->tp_name);
    return nullptr;
  }
}

}  // namespace

bool prepare_base_type() {
  static const bool done = [] {
    auto* base = reinterpret_cast<PyTypeObject*>(pyd::get_internals().instance_base);
    base->tp_new = guarded_object_new;
    PyType_Modified(base);
    return true;
  }();
  return done;
}

void refuse_bare_instances(py::handle cls, void* (*hook)(std::size_t)) {
  pyd::type_info* info = pyd::get_type_info(reinterpret_cast<PyTypeObject*>(cls.ptr()));
  if (info == nullptr) throw Panic("refuse_bare_instances: the class is not bound");
  info->operator_new = hook;
  // No class can be pickled or copied by the default protocol (the value is not a Python
  // state): say so at every protocol, as the interpreter itself does from protocol 2 on.
  std::string message = "cannot pickle '" + cls.attr("__name__").cast<std::string>() + "' object";
  cls.attr("__reduce_ex__") = py::cpp_function(
      [message](py::handle, py::args) -> py::object { throw type_error(message); },
      py::name("__reduce_ex__"), py::is_method(cls));
}

const char* text_signature_doc(const std::string& signature) {
  // pybind11 keeps the pointer: the texts live for the life of the process.
  static std::unordered_map<std::string, std::unique_ptr<std::string>> docs;
  auto& slot = docs[signature];
  if (!slot) slot = std::make_unique<std::string>(signature + "\n--\n\n");
  return slot->c_str();
}

std::string init_text_signature(const std::string& constructor_signature) {
  const std::size_t open = constructor_signature.find('(');
  if (open == std::string::npos) return std::string();
  const std::string rest = constructor_signature.substr(open + 1);
  return "__init__(self" + std::string(rest.front() == ')' ? "" : ", ") + rest;
}

void append_to_all(py::handle module, const char* name) {
  py::object all;
  if (py::hasattr(module, "__all__")) {
    all = module.attr("__all__");
  } else {
    all = py::list();
    module.attr("__all__") = all;
  }
  if (PyList_Check(all.ptr()) == 0 || PyList_Append(all.ptr(), py::str(name).ptr()) != 0) {
    PyErr_Clear();
    throw Panic("could not append __name__ to __all__");
  }
}

}  // namespace orv::kit
