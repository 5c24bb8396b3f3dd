// ObservationCollection::get_list: observations grouped by (epoch, sensor id, observer
// position), epochs equal exactly (day count and time system), positions component by
// component, one collection per group. One sensor used at two sites at one instant gives one
// collection per site.
//
// The groups come from sorting the observations' keys, not from hashing them, so the time is
// n log n whatever the keys: epochs that share a text, many distinct keys, anything. A key
// that equals no key, its own included (a day count or position component that is not a
// number), could only open a group that fails to form a collection; it is passed over.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>

#include "src/estimation/observation_collection/observation_collection.h"

namespace orv {

namespace {

struct GroupKey {
  double day_count;
  int time_system;
  const std::string* sensor_id;
  double x, y, z;

  // Ordered as doubles are (-0.0 and 0.0 alike), never holding a NaN.
  bool operator<(const GroupKey& o) const {
    return std::tie(day_count, time_system, *sensor_id, x, y, z) <
           std::tie(o.day_count, o.time_system, *o.sensor_id, o.x, o.y, o.z);
  }
  bool operator==(const GroupKey& o) const { return !(*this < o) && !(o < *this); }
};

bool equals_itself(const Observation& o) {
  const CartesianVector& p = o.observer_teme_position();
  return !std::isnan(o.epoch().days_since_1950) && !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
}

}  // namespace

std::vector<ObservationCollection> ObservationCollection::get_list(std::vector<Observation> observations) {
  struct Entry {
    GroupKey key;
    std::size_t index;
  };
  std::vector<Entry> entries;
  entries.reserve(observations.size());
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const Observation& o = observations[i];
    if (!equals_itself(o)) continue;
    const CartesianVector& p = o.observer_teme_position();
    entries.push_back({GroupKey{o.epoch().days_since_1950, static_cast<int>(o.epoch().time_system),
                                &o.sensor().id, p.x, p.y, p.z},
                       i});
  }
  // Stable: within a group the observations keep their input order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  // Runs of equal keys are the groups; each is then placed by its first observation.
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || !(entries[i - 1].key == entries[i].key)) groups.emplace_back();
    groups.back().push_back(entries[i].index);
  }
  std::sort(groups.begin(), groups.end(),
            [](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) { return a.front() < b.front(); });

  std::vector<ObservationCollection> out;
  out.reserve(groups.size());
  for (const auto& group : groups) {
    std::vector<Observation> members;
    members.reserve(group.size());
    for (std::size_t i : group) members.push_back(std::move(observations[i]));
    auto collection = create(std::move(members));
    if (collection) out.push_back(std::move(*collection));
  }
  return out;
}

}  // namespace orv
