// Builder for the system's Python classes: each wraps exactly one core value (a wrapper
// type W with `using is_wrapper = void;`, a `borrow` flag and the value), and every method
// parses its arguments with Args, borrows the object for the call and converts the result.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "src/bindings/kit/args.h"
#include "src/bindings/kit/borrow.h"
#include "src/bindings/kit/getset.h"

namespace orv::kit {

namespace py = pybind11;

// "<signature>\n--\n\n": the docstring form from which Python reads __text_signature__.
const char* text_signature_doc(const std::string& signature);

// The text signature of a class's __init__ from the constructor's, "CartesianVector(x, y, z)"
// giving "__init__(self, x, y, z)": Python's inspect drops the first parameter of a class's
// __init__, so that inspect.signature and help() of the class show "(x, y, z)".
std::string init_text_signature(const std::string& constructor_signature);

// Appends `name` to the module's __all__ (creating it on first use).
void append_to_all(py::handle module, const char* name);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// A result as a Python object; an absent optional value becomes None.
template <class R>
py::object to_py(R&& value) {
  if constexpr (std::is_base_of_v<py::object, std::decay_t<R>>) {
    return py::object(std::forward<R>(value));
  } else if constexpr (is_optional<std::decay_t<R>>::value) {
    if (!value) return py::none();
    return to_py(*std::forward<R>(value));
  } else {
    return py::cast(std::forward<R>(value), py::return_value_policy::move);
  }
}

template <class F, class... A>
py::object call_to_py(F& f, A&&... a) {
  using R = std::invoke_result_t<F&, A...>;
  if constexpr (std::is_void_v<R>) {
    f(std::forward<A>(a)...);
    return py::none();
  } else {
    return to_py(f(std::forward<A>(a)...));
  }
}

// Makes the common base of the system's classes safe to call: pybind11's own allocator
// aborts the process when asked for an instance of the base itself (as pickling protocols
// 0 and 1 do). Runs once, before the first class is made, so every class inherits it.
bool prepare_base_type();

// Registers the refusal of instances made by `__new__` without the constructor: such an
// instance holds no value, and pybind11 would hand out raw, unconstructed memory for it
// when it is used. Every road from a Python object to its value (method receivers,
// attribute access, wrapper arguments, slots) asks the class for that memory, and the
// hook below raises TypeError instead.
void refuse_bare_instances(py::handle cls, void* (*hook)(std::size_t));

template <class W>
void* refuse_bare_instance(std::size_t) {
  throw type_error("'" + class_name<W>() +
                   "' object was made by __new__ without its constructor and holds no value");
}

template <class W>
W& self_of(py::handle self, const std::string& qualname) {
  if (!py::isinstance<W>(self))
    throw type_error("descriptor '" + qualname + "' requires a '" + class_name<W>() + "' object");
  return self.cast<W&>();
}

template <class W>
class Class {
 public:
  // `text_signature` is the constructor's, e.g. "CartesianVector(x, y, z)"; classes without
  // a constructor pass nullptr and call no_constructor().
  Class(py::handle scope, const char* name, const char* text_signature = nullptr)
      : base_ready_(prepare_base_type()),
        cls_(scope, name, text_signature ? text_signature_doc(text_signature) : ""),
        name_(name),
        init_signature_(text_signature ? init_text_signature(text_signature) : std::string()) {
    refuse_bare_instances(cls_, &refuse_bare_instance<W>);
    append_to_all(scope, name);
  }

  py::class_<W>& py_class() { return cls_; }

  // Calling the class raises TypeError "cannot create '<module>.<Class>' instances".
  Class& no_constructor() {
    reinterpret_cast<PyTypeObject*>(cls_.ptr())->tp_new = nullptr;
    PyType_Modified(reinterpret_cast<PyTypeObject*>(cls_.ptr()));
    return *this;
  }

  // f(Args&) -> W
  template <class F>
  Class& constructor(std::vector<const char*> names, std::size_t required, F f) {
    auto param_names = std::make_shared<std::vector<const char*>>(std::move(names));
    std::string qual = name_ + ".__new__";
    auto init = py::init([param_names, required, qual, f](py::args a, py::kwargs k) {
      Args args(qual, *param_names, required, a, k);
      return f(args);
    });
    if (init_signature_.empty()) {
      cls_.def(std::move(init));
    } else {
      cls_.def(std::move(init), py::doc(text_signature_doc(init_signature_)));
    }
    return *this;
  }

  // f(Args&) -> result
  template <class F>
  Class& static_method(const char* name, const char* signature, std::vector<const char*> names,
                       std::size_t required, F f) {
    auto param_names = std::make_shared<std::vector<const char*>>(std::move(names));
    std::string qual = name_ + "." + name;
    cls_.def_static(
        name,
        [param_names, required, qual, f](py::args a, py::kwargs k) mutable -> py::object {
          Args args(qual, *param_names, required, a, k);
          return call_to_py(f, args);
        },
        py::doc(text_signature_doc(signature)));
    return *this;
  }

  // f(const W&, Args&) -> result; the object is borrowed shared for the call.
  template <class F>
  Class& method(const char* name, const char* signature, std::vector<const char*> names,
                std::size_t required, F f) {
    return bind_method<false>(name, signature, std::move(names), required, std::move(f));
  }

  // f(W&, Args&) -> result; the object is borrowed exclusively for the call.
  template <class F>
  Class& method_mut(const char* name, const char* signature, std::vector<const char*> names,
                    std::size_t required, F f) {
    return bind_method<true>(name, signature, std::move(names), required, std::move(f));
  }

  // Read-only attribute: g(const W&) -> result.
  template <class G>
  Class& getter(const char* name, G g) {
    add_getset(cls_, name, [g](py::handle self) mutable -> py::object {
      W& w = self.cast<W&>();
      Ref<W> r(w);
      return call_to_py(g, *r);
    });
    return *this;
  }

  // Read-write attribute: g(const W&) -> result, s(W&, T) with the value converted to T
  // (a wrong type raises TypeError naming the attribute).
  template <class T, class G, class S>
  Class& property(const char* name, G g, S s) {
    return property<T>(name, name, std::move(g), std::move(s));
  }

  // The same, with a wrong type reported under the argument name `arg_name` (a setter
  // whose parameter is named differently from the attribute).
  template <class T, class G, class S>
  Class& property(const char* name, const char* arg_name, G g, S s) {
    std::string arg = arg_name;
    add_getset(
        cls_, name,
        [g](py::handle self) mutable -> py::object {
          W& w = self.cast<W&>();
          Ref<W> r(w);
          return call_to_py(g, *r);
        },
        [s, arg](py::handle self, py::handle value) mutable {
          T v = From<T>::convert(value, arg.c_str());
          W& w = self.cast<W&>();
          RefMut<W> r(w);
          s(*r, std::move(v));
        });
    return *this;
  }

  // Write-only attribute: reading it raises AttributeError ("not readable").
  template <class T, class S>
  Class& setter_only(const char* name, S s) {
    std::string arg = name;
    add_getset(cls_, name, nullptr, [s, arg](py::handle self, py::handle value) mutable {
      T v = From<T>::convert(value, arg.c_str());
      W& w = self.cast<W&>();
      RefMut<W> r(w);
      s(*r, std::move(v));
    });
    return *this;
  }

  // A special method taking (self, other) or (self): f(py::handle self, ...) -> py::object.
  template <class F>
  Class& slot(const char* name, F f) {
    cls_.def(name, std::move(f));
    return *this;
  }

  // Instances cannot be hashed (classes with == and no hash).
  Class& unhashable() {
    cls_.attr("__hash__") = py::none();
    return *this;
  }

 private:
  template <bool Mut, class F>
  Class& bind_method(const char* name, const char* signature, std::vector<const char*> names,
                     std::size_t required, F f) {
    auto param_names = std::make_shared<std::vector<const char*>>(std::move(names));
    std::string qual = name_ + "." + name;
    cls_.def(
        name,
        [param_names, required, qual, f](py::handle self, py::args a, py::kwargs k) mutable -> py::object {
          W& w = self_of<W>(self, qual);
          Args args(qual, *param_names, required, a, k);
          if constexpr (Mut) {
            RefMut<W> r(w);
            return call_to_py(f, *r, args);
          } else {
            Ref<W> r(w);
            return call_to_py(f, *r, args);
          }
        },
        py::doc(text_signature_doc(signature)));
    return *this;
  }

  bool base_ready_;  // before cls_: the base is prepared before the class is made
  py::class_<W> cls_;
  std::string name_;
  std::string init_signature_;  // "__init__(self, x, y, z)", or empty
};

}  // namespace orv::kit
