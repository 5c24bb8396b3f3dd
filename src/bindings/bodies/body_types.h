// Wrapper types of the `bodies` classes, shared by every submodule that takes or returns
// them.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "src/bindings/kit/kit.h"
#include "src/bodies/constellation.h"
#include "src/bodies/observatory.h"
#include "src/bodies/satellite.h"
#include "src/bodies/sensor.h"

namespace orv {

struct PySatellite {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Satellite inner;
};

struct PyConstellation {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Constellation inner;
};

struct PyObservatory {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Observatory inner;
};

struct PySensor {
  using is_wrapper = void;
  kit::BorrowFlag borrow;
  Sensor inner;
};

inline PySatellite wrap(Satellite v) { return PySatellite{{}, std::move(v)}; }
inline PyConstellation wrap(Constellation v) { return PyConstellation{{}, std::move(v)}; }
inline PyObservatory wrap(Observatory v) { return PyObservatory{{}, std::move(v)}; }
inline PySensor wrap(const Sensor& v) { return PySensor{{}, v}; }

// Copies of the observatories of a sequence argument (each read under a shared borrow).
std::vector<Observatory> observatory_list_arg(kit::Args& a, std::size_t i);

void bind_satellite(pybind11::module_& m);
void bind_constellation(pybind11::module_& m);
void bind_sensor(pybind11::module_& m);
void bind_observatory(pybind11::module_& m);

// The report and query methods of Satellite (satellite_reports.cpp).
void add_satellite_reports(kit::Class<PySatellite>& c);

}  // namespace orv
