// The process-wide element-set store: TleAddSatFrArray, TleGetSatArrays, TleRemoveSat.
//
// Element sets are kept as copies (64 doubles and the 513-byte text) under keys from
// DllNewKey, so a key is never reused within the process. A std::shared_mutex guards the
// map: look-ups take it shared (readers never wait for each other), additions and
// removals exclusively. Callers always receive copies, never references into the store.
// No exception leaves these functions (a failed allocation or lock is a failed call).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "common/guard.h"
#include "saalengine/dllmain.h"
#include "saalengine/tle.h"

namespace {

constexpr int kArraySize = 64;

struct ElementSet {
  double xa[kArraySize];
  char xs[SAAL_TEXT_LEN + 1];
};

struct Store {
  std::shared_mutex mutex;
  std::unordered_map<int64_t, ElementSet> sets;
};

// Never destroyed: other libraries may still release keys while the process exits.
Store& store() {
  static Store* s = new Store;
  return *s;
}

void set_error(const char* fmt, long long key) {
  char buf[SAAL_TEXT_LEN + 1];
  std::snprintf(buf, sizeof buf, fmt, key);
  DllSetLastErrMsg(buf);
}

}  // namespace

extern "C" {

int64_t TleAddSatFrArray(const double xaTle[64], const char* xsTle) {
  if (xaTle == nullptr) {
    DllSetLastErrMsg("TleAddSatFrArray: NULL element array");
    return 0;
  }
  for (int i = 0; i < kArraySize; ++i) {
    if (!std::isfinite(xaTle[i])) {
      char buf[SAAL_TEXT_LEN + 1];
      std::snprintf(buf, sizeof buf,
                    "TleAddSatFrArray: element array position %d is not a finite number (%g)", i,
                    xaTle[i]);
      DllSetLastErrMsg(buf);
      return 0;
    }
  }
  const double type = xaTle[5];
  if (type != 0.0 && type != 2.0 && type != 4.0 && type != 6.0) {
    char buf[SAAL_TEXT_LEN + 1];
    std::snprintf(buf, sizeof buf,
                  "TleAddSatFrArray: ephemeris type %g (position 5) is not one of 0, 2, 4, 6",
                  type);
    DllSetLastErrMsg(buf);
    return 0;
  }
  ElementSet set;
  std::memcpy(set.xa, xaTle, sizeof set.xa);
  std::memset(set.xs, 0, sizeof set.xs);
  if (xsTle != nullptr) std::memcpy(set.xs, xsTle, strnlen(xsTle, SAAL_TEXT_LEN));
  return saalengine::guarded("TleAddSatFrArray", int64_t{0}, [&] {
    const int64_t k = DllNewKey();
    Store& s = store();
    std::unique_lock lock(s.mutex);
    s.sets.emplace(k, set);
    return k;
  });
}

int TleGetSatArrays(int64_t satKey, double xaTle[64], char* xsTle) {
  bool found = false;
  const int rc = saalengine::guarded("TleGetSatArrays", [&] {
    Store& s = store();
    std::shared_lock lock(s.mutex);
    auto it = s.sets.find(satKey);
    if (it != s.sets.end()) {
      if (xaTle) std::memcpy(xaTle, it->second.xa, sizeof it->second.xa);
      if (xsTle) std::memcpy(xsTle, it->second.xs, sizeof it->second.xs);
      found = true;
    }
    return 0;
  });
  if (found) return 0;
  if (xaTle) std::memset(xaTle, 0, kArraySize * sizeof(double));
  if (xsTle) std::memset(xsTle, 0, SAAL_TEXT_LEN + 1);
  if (rc != 0) return rc;
  set_error("TleGetSatArrays: no element set is loaded under key %lld", satKey);
  return 1;
}

int TleRemoveSat(int64_t satKey) {
  std::size_t removed = 0;
  const int rc = saalengine::guarded("TleRemoveSat", [&] {
    Store& s = store();
    std::unique_lock lock(s.mutex);
    removed = s.sets.erase(satKey);
    return 0;
  });
  if (rc != 0) return rc;
  if (removed == 0) {
    set_error("TleRemoveSat: no element set is loaded under key %lld", satKey);
    return 1;
  }
  return 0;
}

}  // extern "C"
