// Load/drop cycles of element sets while the process-wide key counter runs on (other
// stores take keys in between, as observation intake does): memory stays flat.
#include <gtest/gtest.h>

#include "support.h"
#include "tests/cpp/support/resident_memory.h"

namespace {
using namespace sgp4prop_test;
using test_support::resident_kib;

TEST(Sgp4PropLoadDrop, MemoryStaysFlatWhileKeysRunOn) {
  const ElementSet leo = type2_set(MeanSet{26000.25, 15.2, 0.001, 51.6, 10.0, 20.0, 30.0});
  const ElementSet geo = type2_set(MeanSet{26000.25, 1.0027, 0.0002, 0.05, 80.0, 300.0, 48.0});
  auto cycles = [&](int n) {
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 5000; ++i) DllNewKey();  // keys taken by another store
      const int64_t a = load(leo), b = load(geo);
      ASSERT_GT(a, 0) << last_error();
      ASSERT_GT(b, 0) << last_error();
      state_at(a, 10.0);
      state_at(b, 10.0);
      state_at(b, 365.25 * 1440.0);  // the resonant orbit keeps a year of integration steps
      release(a);
      release(b);
    }
  };
  // Warm-up as long as the measured run. Under AddressSanitizer freed blocks wait in its
  // quarantine while the cycles run, so the allocator's heap grows with the run's length
  // and does not give all of it back (3,000 cycles: 20 MB more than 200, then flat).
  cycles(3000);
  const long before = resident_kib();
  cycles(3000);
  const long after = resident_kib();
  // A table block, an element set or its kept steps (40 KB) kept per cycle would add 96 MB
  // or more.
  EXPECT_LT(after - before, 8 * 1024) << before << " KiB -> " << after << " KiB";
}

}  // namespace
