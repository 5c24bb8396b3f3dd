// libdllmain: per-thread last error text, key mode and the process-wide key counter.
#include "saalengine/dllmain.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Each thread keeps its own last error, so pool threads never read each other's texts.
thread_local char t_last_error[SAAL_TEXT_LEN + 1] = {0};

std::atomic<int> g_key_mode{0};
std::atomic<int64_t> g_next_key{1};

}  // namespace

extern "C" {

void GetLastErrMsg(char* msg) {
  if (msg == nullptr) return;
  std::memcpy(msg, t_last_error, SAAL_TEXT_LEN + 1);
}

int SetAllKeyMode(int mode) {
  if (mode < 0 || mode > 2) {
    char text[SAAL_TEXT_LEN + 1];
    std::snprintf(text, sizeof text, "SetAllKeyMode: invalid key mode %d (expected 0, 1 or 2)",
                  mode);
    DllSetLastErrMsg(text);
    return 1;
  }
  g_key_mode.store(mode);
  return 0;
}

int GetAllKeyMode(void) { return g_key_mode.load(); }

void DllSetLastErrMsg(const char* msg) {
  if (msg == nullptr) msg = "";
  std::size_t n = std::strlen(msg);
  if (n > SAAL_TEXT_LEN) n = SAAL_TEXT_LEN;
  std::memcpy(t_last_error, msg, n);
  std::memset(t_last_error + n, 0, SAAL_TEXT_LEN + 1 - n);
}

int64_t DllNewKey(void) { return g_next_key.fetch_add(1); }

}  // extern "C"
