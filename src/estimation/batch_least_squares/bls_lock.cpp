#include "src/estimation/batch_least_squares/bls_lock.h"

namespace orv::bls {

void PoisonableMutex::lock() {
  // The sections it guards last microseconds: spin briefly before sleeping on the mutex.
  bool held = false;
  for (int i = 0; i < 200 && !(held = mutex_.try_lock()); ++i) __builtin_ia32_pause();
  if (!held) mutex_.lock();
  if (poisoned()) {
    mutex_.unlock();
    throw Panic("saal bls lock poisoned");
  }
}

PoisonableMutex& saal_bls_lock() {
  static PoisonableMutex lock;
  return lock;
}

}  // namespace orv::bls
