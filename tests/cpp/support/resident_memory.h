// Resident memory of the test process, for the tests that memory stays flat under load/drop
// cycles.
#pragma once

#include <unistd.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it): empties the quarantine and
// returns the free memory to the system.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace test_support {

// Resident set size (KiB) from /proc/self/statm. Under AddressSanitizer, freed blocks wait
// in its quarantine (up to 256 MB) before they are reused: they are released first, so that
// only memory the program still holds is counted.
inline long resident_kib() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#endif
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace test_support
