// Constellation: a named set of satellites, each held by value under a string key (the
// key given when it was added; it need not equal the satellite's own id, and nothing keeps
// the two in step).
//
// Member order, the order in which every constellation-wide loop visits the members and
// in which list results are given, is the iteration order of the member map: unspecified,
// but fixed for a constellation as long as its membership does not change.
//
// A copy of a constellation copies the name and every member (each copy shares its
// source's library key and cached ephemeris, see satellite.h). Satellites go in by value
// and come out as copies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/bodies/satellite_member.h"
#include "src/time/epoch.h"

namespace orv {

// A member seen for changing it: its key and the satellite itself.
struct MutableMember {
  const std::string* key;
  Satellite* satellite;
};

// Results keyed by member key, in member order (keys are unique).
template <class T>
using Keyed = std::vector<std::pair<std::string, T>>;

class Constellation {
 public:
  using Map = std::unordered_map<std::string, Satellite>;

  // No name, no members.
  Constellation() = default;

  std::optional<std::string> name;

  // Stores `satellite` under `key`, replacing (and dropping) a member held there.
  void add(std::string key, Satellite satellite);
  // A copy of the member under `key`, or none.
  std::optional<Satellite> get(const std::string& key) const;
  bool contains(const std::string& key) const { return satellites_.count(key) != 0; }
  // A missing key is ignored.
  void remove(const std::string& key) { satellites_.erase(key); }
  void clear() { satellites_.clear(); }
  // The member keys in member order.
  std::vector<std::string> keys() const;
  std::size_t count() const { return satellites_.size(); }

  // The members in member order, read-only or for changing them (each unit of a parallel
  // loop then touches its own member only).
  std::vector<SatelliteMember> members() const;
  std::vector<MutableMember> mutable_members();

  // Steps every member in place to `epoch` (Satellite::step_to_epoch). The result holds the
  // name and a copy of every member whose step succeeded, under its key; a member whose
  // step failed (no propagator, a re-epoch refused by the library) is left as it was and
  // out of the result, without an error. Members are visited in member order on the
  // calling thread.
  Constellation step_to_epoch(const Epoch& epoch);

 private:
  Map satellites_;
};

class TLECatalog;
// One member per catalog key (a copy of its TLE as a satellite), the catalog's name.
Constellation constellation_from_tle_catalog(const TLECatalog& catalog);

}  // namespace orv
