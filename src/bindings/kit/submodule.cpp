/*
 * Creates a submodule under the extension's dotted path and lets the caller fill it. It then
 * enters the submodule in sys.modules by running a short Python statement, and attaches it to the
 * parent. If registration fails, the Python error is printed, standard error is flushed, and a
 * panic is raised carrying the statement's text.
 */
#include "src/bindings/kit/submodule.h"

#include "src/bindings/kit/errors.h"

namespace orv::kit {

namespace {

// Runs `statement` as a file named "<string>" with __main__'s namespace as globals.
bool run_statement(const std::string& statement, PyObject* locals) {
  PyObject* main = PyImport_AddModule("__main__");  // borrowed
  if (main == nullptr) return false;
  PyObject* globals = PyModule_GetDict(main);  // borrowed
  // The statement's import needs __builtins__ in the globals.
  if (PyDict_GetItemString(globals, "__builtins__") == nullptr) {
    if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) != 0) return false;
  }
  // Py_file_input accepts the semicolon-separated statements built below.
  PyObject* code = Py_CompileString(statement.c_str(), "<string>", Py_file_input);
  if (code == nullptr) return false;
  PyObject* result = PyEval_EvalCode(code, globals, locals);
  Py_DECREF(code);
  if (result == nullptr) return false;
  Py_DECREF(result);
  return true;
}

}  // namespace

void register_submodule(py::module_ parent, const char* name,
                        const std::function<void(py::module_&)>& fill) {
  std::string dotted = "orvantis._orvantis." + std::string(name);
  PyObject* raw = PyModule_New(dotted.c_str());
  if (raw == nullptr) throw py::error_already_set();
  py::module_ sub = py::reinterpret_steal<py::module_>(raw);
  fill(sub);

  py::dict locals;
  if (PyDict_SetItemString(locals.ptr(), name, sub.ptr()) != 0) {
    PyErr_Clear();
    throw unwrap_failed("PyErr { type: <class 'TypeError'>, value: TypeError('could not build locals') }");
  }
  // For name "time" the statement ends "= time", which reads the module from the locals dict
  // filled just above.
  std::string statement = "import sys; sys.modules['" + dotted + "'] = " + name;
  if (!run_statement(statement, locals.ptr())) {
    // PyErr_Print reports and clears the error, so the flush statement can run.
    PyErr_Print();
    if (!run_statement("import sys; sys.stderr.flush()", locals.ptr())) {
      PyErr_Clear();
      throw unwrap_failed("flushing standard error failed");
    }
    throw Panic(statement);
  }
  append_to_all(parent, name);
  if (PyObject_SetAttrString(parent.ptr(), name, sub.ptr()) != 0) throw py::error_already_set();
}

}  // namespace orv::kit
