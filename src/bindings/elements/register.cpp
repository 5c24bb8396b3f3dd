// Registration of the `elements` submodule. The classes are added in this fixed order:
//   TLE, CartesianState, CartesianVector, KeplerianState, KeplerianElements, Ephemeris,
//   SphericalVector, TopocentricElements, EquinoctialElements, GeodeticPosition,
//   HorizonElements, HorizonState, OrbitPlotState, OrbitPlotData, RelativeState,
//   BoreToBodyAngles, TopocentricState.
// Classes that do not exist yet are left out; each slots in at its place in this list.
#include "src/bindings/elements/element_types.h"
#include "src/bindings/elements/ephemeris_type.h"
#include "src/bindings/elements/tle_type.h"
#include "src/bindings/elements/topo_types.h"
#include "src/bindings/registration.h"

namespace orv {

void register_elements(pybind11::module_& parent) {
  kit::register_submodule(parent, "elements", [](pybind11::module_& m) {
    bind_tle(m);
    bind_cartesian_state(m);
    bind_cartesian_vector(m);
    bind_keplerian_state(m);
    bind_keplerian_elements(m);
    bind_ephemeris(m);
    bind_spherical_vector(m);
    bind_topocentric_elements(m);
    bind_equinoctial_elements(m);
    bind_geodetic_position(m);
    bind_horizon_elements(m);
    bind_horizon_state(m);
    bind_orbit_plot_state(m);
    bind_orbit_plot_data(m);
    bind_relative_state(m);
    bind_bore_to_body_angles(m);
    bind_topocentric_state(m);
  });
}

}  // namespace orv
