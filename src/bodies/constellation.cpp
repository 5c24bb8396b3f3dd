/*
 * Adding, looking up and listing members all work on one member map, so every list comes out in
 * the map's iteration order. Lookups return copies. The member views hold pointers to the map's
 * keys and satellites, and removing that member or clearing the map makes those pointers invalid.
 */
#include "src/bodies/constellation.h"

namespace orv {

void Constellation::add(std::string key, Satellite satellite) {
  satellites_.insert_or_assign(std::move(key), std::move(satellite));
}

std::optional<Satellite> Constellation::get(const std::string& key) const {
  const auto it = satellites_.find(key);
  if (it == satellites_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Constellation::keys() const {
  std::vector<std::string> out;
  out.reserve(satellites_.size());
  for (const auto& [key, satellite] : satellites_) out.push_back(key);
  return out;
}

std::vector<SatelliteMember> Constellation::members() const {
  std::vector<SatelliteMember> out;
  out.reserve(satellites_.size());
  for (const auto& [key, satellite] : satellites_) out.push_back(SatelliteMember{&key, &satellite});
  return out;
}

std::vector<MutableMember> Constellation::mutable_members() {
  std::vector<MutableMember> out;
  out.reserve(satellites_.size());
  for (auto& [key, satellite] : satellites_) out.push_back(MutableMember{&key, &satellite});
  return out;
}

Constellation Constellation::step_to_epoch(const Epoch& epoch) {
  Constellation stepped;
  stepped.name = name;
  for (auto& [key, satellite] : satellites_) {
    // Each member is stepped in place first. Only a successful step copies the stepped satellite
    // into the result, so for every member kept the source and the result hold the same state.
    if (!satellite.step_to_epoch(epoch)) continue;
    stepped.satellites_.emplace(key, satellite);
  }
  return stepped;
}

}  // namespace orv
