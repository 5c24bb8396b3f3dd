// Wrapper types of the topocentric, horizon and orbit-plot classes of `elements`, shared
// by every submodule that takes or returns them.
#pragma once

#include <pybind11/pybind11.h>

#include "src/bindings/kit/kit.h"
#include "src/elements/horizon_elements.h"
#include "src/elements/horizon_state.h"
#include "src/elements/orbit_plot_data.h"
#include "src/elements/orbit_plot_state.h"
#include "src/elements/topocentric_elements.h"
#include "src/elements/topocentric_state.h"

namespace orv {

// Each wrapper has the same layout as PyTLE and PyEphemeris: the is_wrapper marker, a
// kit::BorrowFlag and the held value in `inner`, which the binding lambdas reach as w.inner.
struct PyTopocentricElements {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  TopocentricElements inner;
};

struct PyTopocentricState {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  TopocentricState inner;
};

struct PyHorizonElements {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  HorizonElements inner;
};

struct PyHorizonState {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  HorizonState inner;
};

struct PyOrbitPlotState {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  OrbitPlotState inner;
};

struct PyOrbitPlotData {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  OrbitPlotData inner;
};

// These overloads are chosen by argument type, so binding code can write wrap(x) for any of these
// values. Each one returns a wrapper with a default borrow flag and its own copy of the value.
inline PyTopocentricElements wrap(const TopocentricElements& v) { return PyTopocentricElements{{}, v}; }
inline PyTopocentricState wrap(const TopocentricState& v) { return PyTopocentricState{{}, v}; }
inline PyHorizonElements wrap(const HorizonElements& v) { return PyHorizonElements{{}, v}; }
inline PyHorizonState wrap(const HorizonState& v) { return PyHorizonState{{}, v}; }
inline PyOrbitPlotState wrap(const OrbitPlotState& v) { return PyOrbitPlotState{{}, v}; }
// OrbitPlotData is taken by value and moved in, so a caller that passes a temporary does not copy
// its columns twice.
inline PyOrbitPlotData wrap(OrbitPlotData v) { return PyOrbitPlotData{{}, std::move(v)}; }

// Each of these is called once from register_elements, in the order that function lists.
void bind_topocentric_elements(pybind11::module_& m);
void bind_topocentric_state(pybind11::module_& m);
void bind_horizon_elements(pybind11::module_& m);
void bind_horizon_state(pybind11::module_& m);
void bind_orbit_plot_state(pybind11::module_& m);
void bind_orbit_plot_data(pybind11::module_& m);

}  // namespace orv
