// The Python class CartesianVector: read-only components, dot product, angle (radians),
// distance, spherical form, + and -. No comparison, repr or hash of its own.
#include "src/bindings/elements/element_types.h"

namespace orv {

namespace py = pybind11;

namespace {

using W = PyCartesianVector;

// self (op) other for two vectors; NotImplemented for any other operand.
template <class Op>
py::object binary(py::handle self, py::handle other, Op op) {
  // Returning NotImplemented lets Python try the other operand's reflected method or raise
  // TypeError.
  if (!py::isinstance<W>(self) || !py::isinstance<W>(other))
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  // Each operand is copied inside its own block, so its borrow ends before the next one begins and
  // the two borrows are never held at once, even when both operands are the same object.
  CartesianVector a, b;
  {
    kit::Ref<W> ra(self.cast<W&>());
    a = ra->inner;
  }
  {
    kit::Ref<W> rb(other.cast<W&>());
    b = rb->inner;
  }
  // op runs on the copies with no borrow held, and its result goes into a new CartesianVector
  // object.
  return kit::to_py(wrap(op(a, b)));
}

}  // namespace

void bind_cartesian_vector(pybind11::module_& m) {
  kit::Class<W> c(m, "CartesianVector", "CartesianVector(x, y, z)");
  c.constructor({"x", "y", "z"}, 3, [](kit::Args& a) {
    return wrap(CartesianVector(a.get<double>(0), a.get<double>(1), a.get<double>(2)));
  });
  c.getter("x", [](const W& w) { return w.inner.x; });
  c.getter("y", [](const W& w) { return w.inner.y; });
  c.getter("z", [](const W& w) { return w.inner.z; });
  // Recomputed from the components on every read.
  c.getter("magnitude", [](const W& w) { return w.inner.magnitude(); });
  c.method("dot", "dot($self, other)", {"other"}, 1,
           [](const W& w, kit::Args& a) { return w.inner.dot(copy_arg<W>(a, 0)); });
  // The other vector is copied under a shared borrow; the result is in radians.
  c.method("angle", "angle($self, other)", {"other"}, 1,
           [](const W& w, kit::Args& a) { return w.inner.angle(copy_arg<W>(a, 0)); });
  c.method("distance", "distance($self, other)", {"other"}, 1,
           [](const W& w, kit::Args& a) { return w.inner.distance(copy_arg<W>(a, 0)); });
  c.method("to_spherical", "to_spherical($self)", {}, 0,
           [](const W& w, kit::Args&) { return wrap(w.inner.to_spherical()); });
  // Only the forward slots are registered; a non-vector operand on either side gives
  // NotImplemented.
  c.slot("__add__", [](py::handle s, py::handle o) {
    return binary(s, o, [](const CartesianVector& a, const CartesianVector& b) { return a + b; });
  });
  c.slot("__sub__", [](py::handle s, py::handle o) {
    return binary(s, o, [](const CartesianVector& a, const CartesianVector& b) { return a - b; });
  });
}

}  // namespace orv
