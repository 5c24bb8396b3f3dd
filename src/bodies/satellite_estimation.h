// Finite-difference companions and corrected element sets for differential correction.
//
// The estimated parameter vector x (length p = 6 + drag + srp) is, in this order: the six
// equinoctial elements of the TLE's propagator at the TLE's own epoch (a_f, a_g, chi, psi,
// mean longitude deg, mean motion rev/day), then the drag coefficient when estimated, then
// the radiation-pressure coefficient when estimated. Corrections are applied in
// equinoctial space and converted back with the library's equinoctial-to-Keplerian
// conversion; the element type, epoch, identity and frame of the set are kept.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/elements/tle.h"
#include "src/lib/result.h"

namespace orv {

// Finite-difference steps of the eight parameters, in parameter order (the mean
// longitude, in degrees, takes 1e-8; the force coefficients 1e-4).
inline constexpr std::array<double, 8> kFiniteDifferenceSteps = {1e-6, 1e-6, 1e-6, 1e-6, 1e-8, 1e-6, 1e-4, 1e-4};

// A satellite whose element set differs from a base set in one parameter, and the amount
// (step) by which that parameter was raised.
struct PerturbedSatellite {
  Satellite satellite;
  double step = 0.0;
};

// One companion per estimated parameter, in parameter order. The six element companions
// are rebuilt from the propagator's equinoctial elements at the epoch with one component
// raised by its step; the drag and SRP companions keep the stored elements and raise only
// their coefficient. Each companion loads its own element set (released when dropped).
// Error: the equinoctial query's or the first failing load's text (nothing stays loaded).
Result<std::vector<PerturbedSatellite>> build_perturbed_satellites(const TLE& tle, bool use_drag, bool use_srp);

// The element set corrected by delta_x (entries 0..5 added to the equinoctial elements at
// the epoch, entry 6 to the drag coefficient when use_drag, the last entry to the SRP
// coefficient when use_srp), loaded as a new set in frame TEME. A delta_x shorter than 6
// entries (7 with use_drag) is a broken invariant (Panic "Matrix index out of bounds.").
// Error: "Unable to compute delta_x" when the corrected set does not load (elements or
// coefficients not finite, no elliptic orbit, a drag term no orbit survives); the
// equinoctial query's text when the base set has none.
inline constexpr const char* kUncomputableCorrection = "Unable to compute delta_x";
Result<TLE> new_with_delta_x(const TLE& tle, const std::vector<double>& delta_x, bool use_drag, bool use_srp);

// The same on a satellite's propagator TLE. Errors: "Inertial propagator is not set"
// without a propagator, "Propagation of osculating elements has not been implemented" for
// a propagator without a TLE. new_with_delta_x returns a copy of the satellite (identity
// and cached ephemeris kept) holding the corrected set and its elements and forces.
Result<std::vector<PerturbedSatellite>> build_perturbed_satellites(const Satellite& satellite, bool use_drag,
                                                                   bool use_srp);
Result<Satellite> new_with_delta_x(const Satellite& satellite, const std::vector<double>& delta_x, bool use_drag,
                                   bool use_srp);

}  // namespace orv
