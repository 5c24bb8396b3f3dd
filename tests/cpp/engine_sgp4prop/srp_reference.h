// The radiation-pressure model as it was computed before its integration was kept: for every
// state the one-day Runge-Kutta steps from the epoch, with the rates evaluated through the
// Keplerian angles, the Sun moved by KepToPosVel and the change applied through
// KepToEqnx / EqnxToKep / KepToPosVel. Kept as the reference that the kept integration must
// reproduce. The steps are walked once per direction for all requested times (the same
// operations as a walk per time); the mean orbit on the way resumes the resonance
// integration from its nodes (equal to integrating from the epoch, engine_sgp4's resonance
// test), the state at each requested time integrates from the epoch.
#pragma once

#include <vector>

#include "core/sgp4_model.h"

namespace srp_reference {

struct Result {
  int rc;  // 0, the core's error code, or 104 (eccentricity driven to 1)
  double r[3], v[3];
  double kep[6];  // mean elements, library order
};

// States of the type 4 element set with mean elements el (el.bstar = B-term / 12.741621)
// and AGOM agom (m^2/kg) at the times t (minutes from el.epoch_ds50), in the given order.
std::vector<Result> states(const saalengine::sgp4::Elements& el, double agom,
                           const std::vector<double>& times);

}  // namespace srp_reference
