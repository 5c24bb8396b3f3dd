// BatchPropagator: propagation of many TLEs to many epochs. The backend and the GPU
// threshold are stored settings; the computation always runs on the CPU.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

enum class PropagationBackend : std::uint8_t { Auto = 0, Cpu = 1 };

struct BatchPropagator {
  std::size_t gpu_threshold = 1000;
  PropagationBackend backend = PropagationBackend::Auto;

  bool is_gpu_available() const { return false; }
};

}  // namespace orv
