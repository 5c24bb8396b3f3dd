// Wrapper types of the `elements` classes, shared by every submodule that takes or
// returns them.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/elements/bore_to_body_angles.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/cartesian_vector.h"
#include "src/elements/equinoctial_elements.h"
#include "src/elements/geodetic_position.h"
#include "src/elements/keplerian_elements.h"
#include "src/elements/keplerian_state.h"
#include "src/elements/relative_state.h"
#include "src/elements/spherical_vector.h"

namespace orv {

// Each wrapper pairs a kit::BorrowFlag with the wrapped value; the flag is what kit::Ref and
// kit::RefMut check and set while inner is in use, and is_wrapper marks the struct for kit.
struct PyCartesianVector {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  CartesianVector inner;
};

struct PySphericalVector {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  SphericalVector inner;
};

struct PyCartesianState {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  CartesianState inner;
};

struct PyKeplerianElements {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  KeplerianElements inner;
};

struct PyKeplerianState {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  KeplerianState inner;
};

struct PyEquinoctialElements {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  EquinoctialElements inner;
};

struct PyGeodeticPosition {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  GeodeticPosition inner;
};

struct PyRelativeState {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  RelativeState inner;
};

struct PyBoreToBodyAngles {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  BoreToBodyAngles inner;
};

// Every wrap copies the value into a new wrapper whose borrow flag is default-constructed, so the
// result shares no state with the source.
inline PyCartesianVector wrap(const CartesianVector& v) { return PyCartesianVector{{}, v}; }
inline PySphericalVector wrap(const SphericalVector& v) { return PySphericalVector{{}, v}; }
inline PyCartesianState wrap(const CartesianState& v) { return PyCartesianState{{}, v}; }
inline PyKeplerianElements wrap(const KeplerianElements& v) { return PyKeplerianElements{{}, v}; }
inline PyKeplerianState wrap(const KeplerianState& v) { return PyKeplerianState{{}, v}; }
inline PyEquinoctialElements wrap(const EquinoctialElements& v) { return PyEquinoctialElements{{}, v}; }
inline PyGeodeticPosition wrap(const GeodeticPosition& v) { return PyGeodeticPosition{{}, v}; }
inline PyRelativeState wrap(const RelativeState& v) { return PyRelativeState{{}, v}; }
inline PyBoreToBodyAngles wrap(const BoreToBodyAngles& v) { return PyBoreToBodyAngles{{}, v}; }

// A copy of the value held by a wrapper argument, read under a shared borrow.
template <class W>
auto copy_arg(kit::Args& a, std::size_t i) {
  kit::Ref<W> r(a.obj<W>(i));
  // The copy is made before r is destroyed, so the shared borrow ends as the function returns.
  return r->inner;
}

// Each bind function adds one class to the module it is given.
void bind_cartesian_state(pybind11::module_& m);
void bind_cartesian_vector(pybind11::module_& m);
void bind_keplerian_state(pybind11::module_& m);
void bind_keplerian_elements(pybind11::module_& m);
void bind_spherical_vector(pybind11::module_& m);
void bind_equinoctial_elements(pybind11::module_& m);
void bind_geodetic_position(pybind11::module_& m);
void bind_relative_state(pybind11::module_& m);
void bind_bore_to_body_angles(pybind11::module_& m);

}  // namespace orv
