// SAALKeyHandle: one satellite key loaded into both the element-set store and SGP4, always
// held through a shared handle. Releasing the last holder removes the satellite from SGP4
// and then from the store.
#pragma once

#include <cstdint>
#include <memory>

namespace orv {

class SAALKeyHandle {
 public:
  explicit SAALKeyHandle(int64_t key) : key_(key) {}
  ~SAALKeyHandle();
  SAALKeyHandle(const SAALKeyHandle&) = delete;
  SAALKeyHandle& operator=(const SAALKeyHandle&) = delete;

  int64_t key() const { return key_; }

 private:
  int64_t key_;
};

using SharedKeyHandle = std::shared_ptr<const SAALKeyHandle>;

}  // namespace orv
