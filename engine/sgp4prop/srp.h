// Solar radiation pressure on the SGP4 mean elements of extended element sets (types 4 and
// 6); the model is described at the top of srp.cpp (engine-internal).
#pragma once

#include "core/sgp4_model.h"
#include "sgp4prop/sun_orbit.h"

namespace saalengine::sgp4prop {

struct SrpModel {
  double agom = 0.0;  // Cr A / m, m^2/kg; 0 switches the model off
  SunOrbit sun{};     // the Sun near the epoch (set only when agom != 0)
  bool active() const { return agom != 0.0; }
};

// Sets up the model of an element set with epoch epoch_ds50 (UTC) and the given AGOM.
void srp_init(double epoch_ds50, double agom, SrpModel* out);

// Changes (d a_f, d a_g, d chi, d psi) of the equinoctial elements at t minutes from the
// epoch, integrated along the mean orbit of `prop`; mean_t is that orbit at t (the core's
// MeanElements at t). Returns 0, the core's error code when the mean orbit cannot be
// propagated on the way, or kSrpEccentricity (status.h) when the changed eccentricity reaches
// 1; delta is then zero.
int srp_delta(const sgp4::Propagator& prop, const SrpModel& srp, double t_min,
              const sgp4::MeanElements& mean_t, double delta[4]);

// Adds delta to the mean elements kep (library order a, e, i, M, node, argp; the mean
// longitude and a unchanged) and the corresponding two-body change of the state to r (km)
// and v (km/s). False (nothing changed) when the changed eccentricity reaches 1.
bool srp_apply(const double delta[4], double kep[6], double r[3], double v[3]);

}  // namespace saalengine::sgp4prop
