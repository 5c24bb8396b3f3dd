// Lists of CartesianState objects for the batch propagation results.
//
// A batch of 1000 TLEs by 1440 epochs returns 1.44 million Python objects, so the way each
// one is made matters as much as the propagation itself. Two things are done differently
// from a plain pybind11 cast of each value:
// - the C++ values are moved to the heap on the pool, without the interpreter lock, so
//   that only the Python side of each object is made while the lock is held;
// - the Python objects are not entered in pybind11's registry of instances. The registry
//   maps C++ addresses back to existing Python objects, which nothing needs for fresh
//   results, and its hash-table upkeep (insert on creation, erase on destruction) was the
//   largest single cost of building the lists.
// The objects are otherwise ordinary instances of the class: the value is owned by the
// instance's default holder and destroyed by pybind11's own deallocation, which skips the
// registry for unregistered instances.
#include <pybind11/pybind11.h>

#include <memory>
#include <typeinfo>

#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/tle_type.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace py = pybind11;
namespace pyd = pybind11::detail;

namespace {

using W = PyCartesianState;
using Boxed = std::unique_ptr<W>;

// Makes Python objects of the class bound to W around values already on the heap.
class FastWrap {
 public:
  FastWrap() : tinfo_(pyd::get_type_info(typeid(W), /*throw_if_missing=*/true)) {}

  // A new reference owning *value (value is left empty), or throws error_already_set.
  PyObject* operator()(Boxed& value) const {
    PyTypeObject* type = tinfo_->type;
    PyObject* obj = type->tp_alloc(type, 0);
    if (obj == nullptr) throw py::error_already_set();
    auto* inst = reinterpret_cast<pyd::instance*>(obj);
    inst->allocate_layout();
    if (!inst->simple_layout) {
      // Not the layout of a single-base class with a pointer-sized holder: let pybind11 do
      // the whole job (the instance made above is released).
      Py_DECREF(obj);
      return py::cast(std::move(*value), py::return_value_policy::move).release().ptr();
    }
    W* raw = value.release();
    auto v_h = inst->get_value_and_holder(tinfo_);
    v_h.value_ptr() = raw;
    new (std::addressof(v_h.holder<Boxed>())) Boxed(raw);
    v_h.set_holder_constructed();
    return obj;
  }

 private:
  const pyd::type_info* tinfo_;
};

// The states of each row moved to the heap, one row per pool task; the rows are emptied.
std::vector<std::vector<Boxed>> box_rows(std::vector<std::vector<CartesianState>>& rows) {
  std::vector<std::vector<Boxed>> boxed(rows.size());
  pool::parallel_for(rows.size(), [&](std::size_t i) {
    auto& out = boxed[i];
    out.reserve(rows[i].size());
    for (const CartesianState& s : rows[i]) out.push_back(std::make_unique<W>(W{{}, s}));
    std::vector<CartesianState>().swap(rows[i]);
  });
  return boxed;
}

// A list taking the objects of one boxed row; the objects not yet taken stay boxed when
// making one fails.
py::list row_list(std::vector<Boxed>& row, const FastWrap& wrap) {
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(row.size()));
  if (list == nullptr) throw py::error_already_set();
  auto owned = py::reinterpret_steal<py::list>(list);  // unset items are NULL until filled
  for (std::size_t j = 0; j < row.size(); ++j) PyList_SET_ITEM(list, static_cast<Py_ssize_t>(j), wrap(row[j]));
  return owned;
}

}  // namespace

py::list state_rows_to_py(std::vector<std::vector<CartesianState>>&& rows) {
  auto boxed = kit::without_gil([&] { return box_rows(rows); });
  const FastWrap wrap;
  py::list out(boxed.size());
  for (std::size_t i = 0; i < boxed.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), row_list(boxed[i], wrap).release().ptr());
  return out;
}

py::list states_to_py(std::vector<CartesianState>&& states) {
  std::vector<std::vector<CartesianState>> rows(1);
  rows[0] = std::move(states);
  py::list out = state_rows_to_py(std::move(rows));
  return py::reinterpret_borrow<py::list>(PyList_GET_ITEM(out.ptr(), 0));
}

}  // namespace orv
