// Observatory: a ground site at a geodetic latitude, longitude (deg) and altitude (km) on
// the WGS-72 ellipsoid, carrying a list of sensors. It gives its TEME state at an epoch,
// its local sidereal angle, the topocentric direction to a satellite and its own
// ephemeris for the horizon-access searches. A value type: a copy copies the sensors.
// Values are stored as given, without validation.
//
// Epoch day counts go to the libraries as stored (read as UTC); only the Greenwich angle
// converts (through UT1), and fails for epochs in UT1 or TT.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/bodies/sensor.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/topocentric_elements.h"
#include "src/enums/reference_frame.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

struct Observatory {
  std::string id;
  std::optional<std::string> name;
  double latitude = 0.0;   // deg, geodetic
  double longitude = 0.0;  // deg, east
  double altitude = 0.0;   // km
  std::vector<Sensor> sensors;

  // A site with a fresh version-4 UUID, no name and no sensors.
  Observatory(double latitude, double longitude, double altitude);

  // The site under the position of a state (any frame): its TEME position at the state's
  // epoch taken to latitude, longitude and altitude with the FK5 Greenwich angle of that
  // epoch. A new id, no name, no sensors. Panic for an epoch in UT1 or TT.
  static Observatory from_cartesian_state(const CartesianState& state);

  void add_sensor(const Sensor& sensor) { sensors.push_back(sensor); }

  // The site's TEME state at the epoch's day count: position of the geodetic point, and
  // velocity omega x r of the Earth's rotation (the site at rest in the Earth-fixed frame
  // rotated into TEME), so that interpolation between states follows the site's path.
  CartesianState get_state_at_epoch(const Epoch& epoch) const;

  // Local sidereal angle (radians): FK5 Greenwich angle + longitude, not reduced to one
  // revolution. Panic for an epoch in UT1 or TT.
  double get_theta(const Epoch& epoch) const;

  // A new ephemeris of the site (id = the observatory's id, NORAD number 99999) on the grid
  // of ephemeris_grid.h over [start, end] (the single state at start when end lies before
  // start); nothing is cached. Error text: a grid that cannot be built (ephemeris_grid.h).
  // Panic: start and end whose difference cannot be formed.
  Result<Ephemeris> get_ephemeris(const Epoch& start, const Epoch& end, const TimeSpan& step) const;

  // Topocentric right ascension and declination (deg), range (km) and their rates (km/s,
  // deg/s) of the satellite seen from the site at the epoch. The angles are TEME, or mean
  // equator and equinox of J2000 when `frame` is J2000 (every other frame gives TEME);
  // observed_direction is always the TEME unit vector. Error text "Unable to calculate
  // topocentric elements from observatory <id> to satellite <id> at epoch <debug>" when the
  // satellite has no state or the Greenwich angle cannot be had; a failed topocentric
  // computation (satellite at the site) is a Panic with the library's message.
  Result<TopocentricElements> get_topocentric_to_satellite(const Epoch& epoch, const Satellite& satellite,
                                                           ReferenceFrame frame) const;

  // The topocentric elements of a TEME satellite state seen from the site at TEME position
  // `site` with local sidereal angle `theta`, in `frame` as above (Panic on failure).
  TopocentricElements topocentric_from_state(const CartesianState& satellite, const CartesianVector& site,
                                             double theta, ReferenceFrame frame) const;
};

}  // namespace orv
