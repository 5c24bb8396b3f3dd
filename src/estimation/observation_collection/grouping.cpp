// ObservationCollection::get_list: observations grouped by (epoch, sensor id, observer
// position), epochs equal exactly (day count and time system), positions component by
// component, one collection per group. One sensor used at two sites at one instant gives one
// collection per site.
#include <cstddef>
#include <functional>
#include <unordered_map>

#include "src/estimation/observation_collection/observation_collection.h"

namespace orv {

namespace {

struct GroupKey {
  Epoch epoch;
  std::string sensor_id;
  CartesianVector position;
  bool operator==(const GroupKey& o) const {
    return epoch == o.epoch && sensor_id == o.sensor_id && position.x == o.position.x &&
           position.y == o.position.y && position.z == o.position.z;
  }
};

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const {
    // + 0.0 makes -0.0 hash as 0.0, which it equals.
    const std::hash<double> h;
    std::size_t seed = k.epoch.hash() * 31u + std::hash<std::string>()(k.sensor_id);
    for (double c : {k.position.x, k.position.y, k.position.z}) seed = seed * 31u + h(c + 0.0);
    return seed;
  }
};

}  // namespace

std::vector<ObservationCollection> ObservationCollection::get_list(std::vector<Observation> observations) {
  std::unordered_map<GroupKey, std::size_t, GroupKeyHash> index;
  std::vector<std::vector<Observation>> groups;
  for (Observation& o : observations) {
    GroupKey key{o.epoch(), o.sensor().id, o.observer_teme_position()};
    auto found = index.find(key);
    if (found == index.end()) {
      // A key that equals nothing (a day count or position component that is not a number)
      // opens a group each time.
      index.emplace(std::move(key), groups.size());
      groups.emplace_back();
      groups.back().push_back(std::move(o));
    } else {
      groups[found->second].push_back(std::move(o));
    }
  }
  std::vector<ObservationCollection> out;
  out.reserve(groups.size());
  for (auto& group : groups) {
    auto collection = create(std::move(group));
    if (collection) out.push_back(std::move(*collection));
  }
  return out;
}

}  // namespace orv
