// The process-wide sensor store: SensorLoadFile, SensorRemoveAll, SensorGetCount,
// SensorGetLoaded, SensorGetLoadedKeys, SensorGetSenKey, SensorDataToArray.
//
// A file is read whole before the store is touched; its sensors then enter the store under
// one exclusive lock with new keys from DllNewKey, so a file is stored whole or not at all.
// A std::shared_mutex guards the ordered map (key -> sensor) and the index from sensor number
// to the key of the sensor loaded last with that number.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/guard.h"
#include "saalengine/dllmain.h"
#include "saalengine/sensor.h"
#include "sensor/sensor_file.h"
#include "common/text_file.h"

namespace {

using saalengine::sensor::SensorRecord;

struct Store {
  std::shared_mutex mutex;
  std::map<int64_t, SensorRecord> sensors;       // key order = load order
  std::unordered_map<int, int64_t> by_number;    // number -> last key loaded
};

// Never destroyed: callers may still use the store while the process exits.
Store& store() {
  static Store* s = new Store;
  return *s;
}

void set_error(const std::string& text) { DllSetLastErrMsg(text.c_str()); }

bool known_order(const char* fn, int order) {
  if (order == SENSOR_ORDER_NUMBER || order == SENSOR_ORDER_LOAD) return true;
  set_error(std::string(fn) + ": unknown order code " + std::to_string(order) +
            " (0 sensor number, 2 load order)");
  return false;
}

std::vector<int64_t> ordered_keys(int order, long max_keys) {
  Store& s = store();
  std::shared_lock lock(s.mutex);
  std::vector<std::pair<int, int64_t>> items;  // (number, key)
  items.reserve(s.sensors.size());
  for (const auto& kv : s.sensors) items.emplace_back(kv.second.number, kv.first);
  if (order == SENSOR_ORDER_NUMBER) std::sort(items.begin(), items.end());
  std::size_t n = items.size();
  if (max_keys >= 0) n = std::min(n, static_cast<std::size_t>(max_keys));
  std::vector<int64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = items[i].second;
  return keys;
}

}  // namespace

extern "C" {

int SensorLoadFile(const char* sensorFile) {
  return saalengine::guarded("SensorLoadFile", [&] {
    if (sensorFile == nullptr) {
      set_error("SensorLoadFile: no file name given (NULL)");
      return 1;
    }
    std::vector<std::string> lines;
    std::string err;
    if (!saalengine::textfile::read_lines(sensorFile, "sensor file", &lines, &err)) {
      set_error("SensorLoadFile: " + err);
      return 1;
    }
    std::vector<SensorRecord> recs;
    if (!saalengine::sensor::read_sensor_lines(lines, &recs, &err)) {
      set_error("SensorLoadFile: sensor file '" + std::string(sensorFile) + "' " + err +
                "; nothing of the file was loaded");
      return 1;
    }
    // Every node is made (and the number index sized) before anything changes; moving the
    // nodes in cannot fail, so the file enters whole or not at all.
    std::map<int64_t, SensorRecord> batch;
    std::unordered_map<int, int64_t> numbers;
    for (std::size_t i = 0; i < recs.size(); ++i) {
      numbers.emplace(recs[i].number, 0);
      batch.emplace_hint(batch.end(), static_cast<int64_t>(i), std::move(recs[i]));
    }
    Store& s = store();
    std::unique_lock lock(s.mutex);
    s.by_number.reserve(s.by_number.size() + numbers.size());
    while (!batch.empty()) {
      auto node = batch.extract(batch.begin());
      const int64_t key = DllNewKey();
      const int number = node.mapped().number;
      node.key() = key;
      s.sensors.insert(s.sensors.end(), std::move(node));
      auto it = s.by_number.find(number);
      if (it != s.by_number.end()) {
        it->second = key;
      } else {
        auto entry = numbers.extract(number);
        entry.mapped() = key;
        s.by_number.insert(std::move(entry));
      }
    }
    return 0;
  });
}

int SensorRemoveAll(void) {
  return saalengine::guarded("SensorRemoveAll", [&] {
    Store& s = store();
    std::unique_lock lock(s.mutex);
    s.sensors.clear();
    s.by_number.clear();
    return 0;
  });
}

int SensorGetCount(void) {
  return saalengine::guarded("SensorGetCount", -1, [&] {
    Store& s = store();
    std::shared_lock lock(s.mutex);
    return static_cast<int>(s.sensors.size());
  });
}

int SensorGetLoaded(int order, int64_t keys[]) {
  return saalengine::guarded("SensorGetLoaded", [&] {
    if (!known_order("SensorGetLoaded", order)) return 1;
    const std::vector<int64_t> k = ordered_keys(order, -1);
    if (keys && !k.empty()) std::memcpy(keys, k.data(), k.size() * sizeof(int64_t));
    return 0;
  });
}

int SensorGetLoadedKeys(int order, int maxKeys, int64_t keys[]) {
  return saalengine::guarded("SensorGetLoadedKeys", -1, [&] {
    if (!known_order("SensorGetLoadedKeys", order)) return -1;
    if (keys == nullptr || maxKeys <= 0) return 0;
    const std::vector<int64_t> k = ordered_keys(order, maxKeys);
    if (!k.empty()) std::memcpy(keys, k.data(), k.size() * sizeof(int64_t));
    return static_cast<int>(k.size());
  });
}

int64_t SensorGetSenKey(int senNum) {
  return saalengine::guarded("SensorGetSenKey", int64_t{0}, [&]() -> int64_t {
    {
      Store& s = store();
      std::shared_lock lock(s.mutex);
      auto it = s.by_number.find(senNum);
      if (it != s.by_number.end()) return it->second;
    }
    set_error("SensorGetSenKey: no sensor numbered " + std::to_string(senNum) + " is loaded");
    return 0;
  });
}

int SensorDataToArray(int64_t senKey, double xa[SENSOR_ARRAY_SIZE], char* senText) {
  return saalengine::guarded("SensorDataToArray", [&] {
    SensorRecord r;
    bool found = false;
    {
      Store& s = store();
      std::shared_lock lock(s.mutex);
      auto it = s.sensors.find(senKey);
      if (it != s.sensors.end()) {
        r = it->second;
        found = true;
      }
    }
    if (xa) {
      if (found) std::memcpy(xa, r.xa, sizeof r.xa);
      else std::memset(xa, 0, SENSOR_ARRAY_SIZE * sizeof(double));
    }
    if (senText) {
      std::memset(senText, 0, SAAL_TEXT_LEN + 1);
      if (found) std::snprintf(senText, 28, "%03d%-24s", r.number, r.description.c_str());
    }
    if (!found) {
      set_error("SensorDataToArray: no sensor is loaded under key " + std::to_string(senKey));
      return 1;
    }
    return 0;
  });
}

}  // extern "C"
