// ObservationCollection::get_list: observations grouped by (epoch, sensor id), epochs equal
// exactly (day count and time system), one collection per group.
#include <cstddef>
#include <functional>
#include <unordered_map>

#include "src/estimation/observation_collection/observation_collection.h"

namespace orv {

namespace {

struct GroupKey {
  Epoch epoch;
  std::string sensor_id;
  bool operator==(const GroupKey& o) const { return epoch == o.epoch && sensor_id == o.sensor_id; }
};

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const {
    return k.epoch.hash() * 31u + std::hash<std::string>()(k.sensor_id);
  }
};

}  // namespace

std::vector<ObservationCollection> ObservationCollection::get_list(std::vector<Observation> observations) {
  std::unordered_map<GroupKey, std::size_t, GroupKeyHash> index;
  std::vector<std::vector<Observation>> groups;
  for (Observation& o : observations) {
    GroupKey key{o.epoch(), o.sensor().id};
    auto found = index.find(key);
    if (found == index.end()) {
      // A key that equals nothing (a day count that is not a number) opens a group each time.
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
