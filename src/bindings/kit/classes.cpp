#include "src/bindings/kit/classes.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace orv::kit {

const char* text_signature_doc(const std::string& signature) {
  // pybind11 keeps the pointer: the texts live for the life of the process.
  static std::unordered_map<std::string, std::unique_ptr<std::string>> docs;
  auto& slot = docs[signature];
  if (!slot) slot = std::make_unique<std::string>(signature + "\n--\n\n");
  return slot->c_str();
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
