#include "src/bodies/satellite_estimation.h"

#include "src/lib/panic.h"

namespace orv {

namespace {

// A new element set of the base set's identity and type holding `state` and `forces`.
Result<TLE> sibling(const TLE& base, const KeplerianState& state, const ForceProperties& forces) {
  return TLE::create(base.id, base.norad_id, base.name, base.classification, base.designator, state, forces);
}

// The base set's propagator TLE, or the reason there is none.
Result<const TLE*> propagator_tle(const Satellite& satellite) {
  if (!satellite.propagator()) return err(kPropagatorNotSet);
  if (!satellite.propagator()->tle()) return err(kOsculatingNotImplemented);
  return &*satellite.propagator()->tle();
}

}  // namespace

Result<std::vector<PerturbedSatellite>> build_perturbed_satellites(const TLE& tle, bool use_drag, bool use_srp) {
  const KeplerianState& base = tle.keplerian_state;
  auto equinoctial = tle.get_equinoctial_elements_at_epoch(base.epoch);
  if (!equinoctial) return std::move(equinoctial).take_error();

  std::vector<PerturbedSatellite> out;
  out.reserve(6 + use_drag + use_srp);
  for (std::size_t k = 0; k < 6; ++k) {
    auto values = equinoctial->to_array();
    values[k] += kFiniteDifferenceSteps[k];
    const KeplerianState state(base.epoch, EquinoctialElements::from_array(values).to_keplerian(), base.frame,
                               base.keplerian_type);
    auto companion = sibling(tle, state, tle.force_properties);
    if (!companion) return std::move(companion).take_error();
    out.push_back({Satellite(std::move(*companion)), kFiniteDifferenceSteps[k]});
  }
  auto add_force_companion = [&](double ForceProperties::*coefficient, double step) -> Status {
    ForceProperties forces = tle.force_properties;
    forces.*coefficient += step;
    auto companion = sibling(tle, base, forces);
    if (!companion) return std::move(companion).take_error();
    out.push_back({Satellite(std::move(*companion)), step});
    return {};
  };
  if (use_drag) {
    auto st = add_force_companion(&ForceProperties::drag_coefficient, kFiniteDifferenceSteps[6]);
    if (!st) return std::move(st).take_error();
  }
  if (use_srp) {
    auto st = add_force_companion(&ForceProperties::srp_coefficient, kFiniteDifferenceSteps[7]);
    if (!st) return std::move(st).take_error();
  }
  return out;
}

Result<TLE> new_with_delta_x(const TLE& tle, const std::vector<double>& delta_x, bool use_drag, bool use_srp) {
  const KeplerianState& base = tle.keplerian_state;
  auto equinoctial = tle.get_equinoctial_elements_at_epoch(base.epoch);
  if (!equinoctial) return std::move(equinoctial).take_error();
  if (delta_x.size() < 6 || (use_drag && delta_x.size() < 7)) throw Panic("Matrix index out of bounds.");

  auto values = equinoctial->to_array();
  for (std::size_t k = 0; k < 6; ++k) values[k] += delta_x[k];
  ForceProperties forces = tle.force_properties;
  if (use_drag) forces.drag_coefficient += delta_x[6];
  if (use_srp) forces.srp_coefficient += delta_x.back();
  // The base set loads, so a corrected set that does not (elements that are not finite, no
  // elliptic orbit, a drag term that no orbit survives) fails through the correction alone:
  // it is reported as a correction the estimator could not compute, not with the element
  // loader's complaint about its numbers.
  const KeplerianState state(base.epoch, EquinoctialElements::from_array(values).to_keplerian(), ReferenceFrame::TEME,
                             base.keplerian_type);
  auto corrected = sibling(tle, state, forces);
  if (!corrected) return err(kUncomputableCorrection);
  return corrected;
}

Result<std::vector<PerturbedSatellite>> build_perturbed_satellites(const Satellite& satellite, bool use_drag,
                                                                   bool use_srp) {
  auto tle = propagator_tle(satellite);
  if (!tle) return std::move(tle).take_error();
  return build_perturbed_satellites(**tle, use_drag, use_srp);
}

Result<Satellite> new_with_delta_x(const Satellite& satellite, const std::vector<double>& delta_x, bool use_drag,
                                   bool use_srp) {
  auto tle = propagator_tle(satellite);
  if (!tle) return std::move(tle).take_error();
  auto corrected = new_with_delta_x(**tle, delta_x, use_drag, use_srp);
  if (!corrected) return std::move(corrected).take_error();
  return satellite.with_tle(std::move(*corrected));
}

}  // namespace orv
