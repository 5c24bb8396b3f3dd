// Nodes of the resonance integration; see resonance_cache.h.
#include "sgp4prop/resonance_cache.h"

#include <cmath>
#include <cstddef>

namespace saalengine::sgp4prop {

const sgp4::ResonanceNode* ResonanceCache::node_for(const sgp4::Propagator& p,
                                                     double t) const {
  if (p.resonance() == 0 || !std::isfinite(t)) return nullptr;
  Nodes& nodes = t > 0.0 ? forward_ : backward_;
  // Beyond the nodes kept, the last one (checked before resonance_steps_to, whose node
  // count must fit a long).
  const double reach = static_cast<double>(Nodes::kCapacity - 1) * sgp4::kResonanceStepMin;
  const std::size_t want = std::fabs(t) >= reach
                               ? Nodes::kCapacity - 1
                               : static_cast<std::size_t>(sgp4::resonance_steps_to(t));
  if (nodes.size() <= want) {
    std::lock_guard<std::mutex> lock(nodes.lock());
    std::size_t n = nodes.size();
    sgp4::ResonanceNode node = n == 0 ? p.resonance_epoch_node() : nodes[n - 1];
    if (n == 0 && nodes.push_back(node)) ++n;
    const double delt = t > 0.0 ? sgp4::kResonanceStepMin : -sgp4::kResonanceStepMin;
    for (; n <= want; ++n) {
      p.resonance_step(delt, &node);
      if (!nodes.push_back(node)) break;
    }
  }
  const std::size_t n = nodes.size();
  return &nodes[want < n ? want : n - 1];
}

}  // namespace saalengine::sgp4prop
