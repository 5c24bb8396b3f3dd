#include "src/estimation/association/collection_association.h"

#include <algorithm>
#include <unordered_set>

#include "src/estimation/association/confidence.h"

namespace orv {

namespace {

struct VisibleMember {
  const std::string* key;
  CartesianState state;
};

struct Candidate {
  const std::string* observation_id;
  const std::string* satellite_key;
  ObservationAssociation association;
};

// Whether a satellite within `bound` km of TEME state s may give one of the collection's
// observations a residual under the Low line: the residual range is the distance from the
// satellite to its pseudo-observed point (observation_residual.h), which moves by at most
// twice as much as the satellite.
bool may_associate(const ObservationCollection& collection, const CartesianState& s, double bound) {
  const double reach = kSingleSatelliteThresholds.low + 2.0 * bound;
  for (const Observation& o : collection.observations())
    if (!(pseudo_observed_state(o, s).position.distance(s.position) > reach)) return true;
  return false;
}

// Every member visible from the collection, with its propagated state (its cache's
// interpolated one without a propagator holding a TLE). A member whose cache puts it
// provably beyond the Low line of every observation is not propagated: it could not take
// part.
std::vector<VisibleMember> visible_members(const ObservationCollection& collection,
                                           std::span<const SatelliteMember> members) {
  std::vector<VisibleMember> out;
  for (const SatelliteMember& m : members) {
    const Satellite& s = *m.satellite;
    if (s.propagates()) {
      if (const auto held = s.cached_state_with_bound(collection.epoch());
          held && !may_associate(collection, held->state, held->bound))
        continue;
    }
    auto state = s.exact_state_at_epoch(collection.epoch());
    if (state && collection.is_position_visible(state->position)) out.push_back({m.key, *state});
  }
  return out;
}

std::vector<Candidate> candidates_of(const ObservationCollection& collection,
                                     const std::vector<VisibleMember>& visible) {
  std::vector<Candidate> out;
  auto consider = [&out](const Observation& o, const VisibleMember& v) {
    if (auto a = get_association_from_state(o, *v.key, v.state))
      out.push_back({&o.id(), v.key, std::move(*a)});
  };
  for (const Observation& o : collection.observations()) {
    const auto& claimed = o.observed_satellite_id();
    if (claimed) {
      for (const VisibleMember& v : visible)
        if (*v.key == *claimed) {
          consider(o, v);
          break;
        }
    }
    for (const VisibleMember& v : visible)
      if (!claimed || *v.key != *claimed) consider(o, v);
  }
  return out;
}

}  // namespace

bool get_visibility(const ObservationCollection& collection, const Satellite& satellite) {
  const auto state = satellite.get_state_at_epoch(collection.epoch());
  return state && collection.is_position_visible(state->position);
}

std::optional<ObservationAssociation> get_association(const ObservationCollection& collection,
                                                      const Satellite& satellite) {
  if (!get_visibility(collection, satellite)) return std::nullopt;
  std::optional<ObservationAssociation> best;
  for (const Observation& o : collection.observations()) {
    auto a = get_association(o, satellite);
    if (a && (!best || a->residual.range < best->residual.range)) best = std::move(a);
  }
  return best;
}

CollectionAssociationReport get_association_report(const ObservationCollection& collection,
                                                   std::span<const SatelliteMember> members) {
  const std::vector<VisibleMember> visible = visible_members(collection, members);
  std::vector<Candidate> candidates = candidates_of(collection, visible);

  CollectionAssociationReport report;
  report.collection_id = collection.id();
  std::unordered_set<std::string> taken_observations;
  std::unordered_set<std::string> taken_satellites;
  std::unordered_set<std::string> moving;
  auto is_free = [&](const Candidate& c) {
    return !taken_observations.contains(*c.observation_id) && !taken_satellites.contains(*c.satellite_key);
  };

  for (AssociationConfidence level :
       {AssociationConfidence::High, AssociationConfidence::Medium, AssociationConfidence::Low}) {
    std::vector<const Candidate*> pass;
    for (const Candidate& c : candidates)
      if (c.association.confidence == level && is_free(c)) pass.push_back(&c);
    std::stable_sort(pass.begin(), pass.end(), [](const Candidate* a, const Candidate* b) {
      return a->association.residual.range < b->association.residual.range;
    });
    for (const Candidate* c : pass) {
      if (!is_free(*c)) continue;
      taken_observations.insert(*c->observation_id);
      taken_satellites.insert(*c->satellite_key);
      report.associations.push_back(c->association);
      if (level != AssociationConfidence::High && moving.insert(*c->satellite_key).second)
        report.moving_satellite_ids.push_back(*c->satellite_key);
    }
  }

  for (const Observation& o : collection.observations())
    if (!taken_observations.contains(o.id())) report.orphan_observations.push_back(o);
  return report;
}

}  // namespace orv
