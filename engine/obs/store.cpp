// The process-wide observation store: ObsLoadFile, ObsRemoveAll, ObsGetCount, ObsGetLoaded,
// ObsGetLoadedKeys, ObsGetAllFields, ObsTypeCToI.
//
// A file is read and every card decoded before the store is touched; the records then enter
// the store under one exclusive lock, each with a new key from DllNewKey, so a file is stored
// whole or not at all and its keys increase in line order. A std::shared_mutex guards the
// ordered map (key -> record): readers share it, loads and removal take it exclusively.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

#include "common/guard.h"
#include "obs/b3_card.h"
#include "saalengine/dllmain.h"
#include "saalengine/obs.h"
#include "common/text_file.h"

namespace {

using saalengine::obs::B3Record;

struct Store {
  std::shared_mutex mutex;
  std::map<int64_t, B3Record> records;  // key order = read order
};

// Never destroyed: callers may still use the store while the process exits.
Store& store() {
  static Store* s = new Store;
  return *s;
}

void set_error(const std::string& text) { DllSetLastErrMsg(text.c_str()); }

// Reads and decodes the whole file; false with the last error set on the first failure.
bool read_file(const char* path, std::vector<B3Record>* out) {
  // Blank lines are skipped but still counted, so rec.line and the line in error texts are 1-based
  // positions in the file including blank lines.
  std::vector<std::string> lines;
  std::string err;
  if (!saalengine::textfile::read_lines(path, "B3 file", &lines, &err)) {
    set_error("ObsLoadFile: " + err);
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    B3Record rec;
    std::string why;
    switch (saalengine::obs::read_card(lines[i], &rec, &why)) {
      case saalengine::obs::CardStatus::kBlankLine:
        break;
      case saalengine::obs::CardStatus::kCard:
        rec.line = static_cast<int>(i + 1);
        out->push_back(rec);
        break;
      case saalengine::obs::CardStatus::kError:
        set_error("ObsLoadFile: B3 file '" + std::string(path) + "' line " +
                  std::to_string(i + 1) + ": " + why + "; nothing of the file was loaded");
        return false;
    }
  }
  return true;
}

// Only codes 0 (satellite then time), 1 (time then satellite) and 9 (read order) are accepted; any
// other sets the error and returns false.
bool known_order(int order) {
  if (order == OBS_ORDER_SAT_TIME || order == OBS_ORDER_TIME_SAT || order == OBS_ORDER_READ)
    return true;
  set_error("ObsGetLoaded: unknown order code " + std::to_string(order) +
            " (0 satellite then time, 1 time then satellite, 9 read order)");
  return false;
}

// The keys in the given order, at most max_keys of them (max_keys < 0: all).
std::vector<int64_t> ordered_keys(int order, long max_keys) {
  // Entries are gathered and sorted under the shared lock, and their keys are copied out before it
  // is released, so no entry can be removed mid-sort.
  Store& s = store();
  std::shared_lock lock(s.mutex);
  std::vector<const std::pair<const int64_t, B3Record>*> items;
  items.reserve(s.records.size());
  for (const auto& kv : s.records) items.push_back(&kv);
  // Read order needs no sort because the map is already in key order; stable_sort keeps that key
  // order among records with equal satellite and time.
  if (order == OBS_ORDER_SAT_TIME) {
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) {
      return std::tie(a->second.satellite, a->second.time) <
             std::tie(b->second.satellite, b->second.time);
    });
  } else if (order == OBS_ORDER_TIME_SAT) {
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) {
      return std::tie(a->second.time, a->second.satellite) <
             std::tie(b->second.time, b->second.satellite);
    });
  }
  // max_keys cuts the already sorted list, so the caller gets its first entries in the requested
  // order.
  std::size_t n = items.size();
  if (max_keys >= 0) n = std::min(n, static_cast<std::size_t>(max_keys));
  std::vector<int64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = items[i]->first;
  return keys;
}

// The whole array is zeroed first, so slots 19-21 and those past 23 read 0; slot 22 is 1 when a
// range was read, telling an absent range apart from a range of 0, and slot 23 is the file line.
void fill_extended(const B3Record& r, double ext[OBS_EXT_ARRAY_SIZE]) {
  std::memset(ext, 0, OBS_EXT_ARRAY_SIZE * sizeof(double));
  const bool equinox_type = r.type == 5 || r.type == 9;
  ext[0] = r.satellite;
  ext[1] = r.sensor;
  ext[2] = r.time;
  ext[3] = r.el_dec;
  ext[4] = r.az_ra;
  ext[5] = r.range;
  ext[6] = equinox_type ? 0.0 : r.range_rate;
  ext[7] = r.el_rate;
  ext[8] = r.az_rate;
  ext[9] = r.range_accel;
  ext[10] = r.type;
  ext[11] = r.track;
  ext[12] = r.astat;
  ext[13] = r.site_tag;
  ext[14] = r.spadoc_tag;
  ext[15] = equinox_type ? r.equinox : 0;
  for (int i = 0; i < 3; ++i) ext[16 + i] = r.pos[i];
  ext[22] = r.has_range ? 1.0 : 0.0;
  ext[23] = r.line;
}

template <class T>
void put(T* p, T v) {
  // A null output pointer is skipped, so callers pass NULL for fields they do not want.
  if (p) *p = v;
}

void put_text(char* p, char c) {
  if (!p) return;
  // All SAAL_TEXT_LEN + 1 bytes are zeroed first, so the output is a one-character text, or an
  // empty text when c is '\0'.
  std::memset(p, 0, SAAL_TEXT_LEN + 1);
  p[0] = c;
}

}  // namespace

extern "C" {

int ObsLoadFile(const char* b3File) {
  return saalengine::guarded("ObsLoadFile", [&] {
    if (b3File == nullptr) {
      set_error("ObsLoadFile: no file name given (NULL)");
      return 1;
    }
    std::vector<B3Record> recs;
    // A file with no cards passes here and adds nothing, leaving the store unchanged with a return
    // of 0.
    if (!read_file(b3File, &recs)) return 1;
    // Every map node is made before the store is locked; moving the nodes in cannot fail, so
    // the file enters whole or not at all.
    std::map<int64_t, B3Record> batch;
    // Temporary keys 0..n-1 keep line order inside the batch; the store keys are assigned under
    // the lock below.
    for (std::size_t i = 0; i < recs.size(); ++i)
      batch.emplace_hint(batch.end(), static_cast<int64_t>(i), recs[i]);
    Store& s = store();
    std::unique_lock lock(s.mutex);
    while (!batch.empty()) {
      auto node = batch.extract(batch.begin());
      // Nodes leave the batch in line order, so keys are drawn from DllNewKey in that order and
      // each node is appended at the end of the store's map.
      node.key() = DllNewKey();
      s.records.insert(s.records.end(), std::move(node));
    }
    return 0;
  });
}

int ObsRemoveAll(void) {
  return saalengine::guarded("ObsRemoveAll", [&] {
    Store& s = store();
    std::unique_lock lock(s.mutex);
    s.records.clear();
    return 0;
  });
}

int ObsGetCount(void) {
  return saalengine::guarded("ObsGetCount", -1, [&] {
    Store& s = store();
    std::shared_lock lock(s.mutex);
    return static_cast<int>(s.records.size());
  });
}

int ObsGetLoaded(int order, int64_t keys[]) {
  return saalengine::guarded("ObsGetLoaded", [&] {
    if (!known_order(order)) return 1;
    // When keys is given it receives every stored key, so it needs room for all of them; with keys
    // NULL only the order code is checked.
    const std::vector<int64_t> k = ordered_keys(order, -1);
    if (keys && !k.empty()) std::memcpy(keys, k.data(), k.size() * sizeof(int64_t));
    return 0;
  });
}

int ObsGetLoadedKeys(int order, int maxKeys, int64_t keys[]) {
  return saalengine::guarded("ObsGetLoadedKeys", -1, [&] {
    if (!known_order(order)) return -1;
    // Returns 0 without touching the store for NULL keys or a non-positive maxKeys; otherwise the
    // number written, at most maxKeys.
    if (keys == nullptr || maxKeys <= 0) return 0;
    const std::vector<int64_t> k = ordered_keys(order, maxKeys);
    if (!k.empty()) std::memcpy(keys, k.data(), k.size() * sizeof(int64_t));
    return static_cast<int>(k.size());
  });
}

int ObsGetAllFields(int64_t obsKey, char* secClass, int* satNum, int* senNum,
                    double* obsTimeDs50UTC, double* elOrDec, double* azOrRA, double* range,
                    double* rangeRate, double* elRate, double* azRate, double* rangeAccel,
                    char* obsType, int* trackInd, int* astat, int* siteTag, int* spadocTag,
                    double pos[3], double vel[3], double extArr[OBS_EXT_ARRAY_SIZE]) {
  return saalengine::guarded("ObsGetAllFields", [&] {
    // The record is copied under the shared lock and the outputs are written after the lock is
    // released.
    B3Record r;
    bool found = false;
    {
      Store& s = store();
      std::shared_lock lock(s.mutex);
      auto it = s.records.find(obsKey);
      if (it != s.records.end()) {
        r = it->second;
        found = true;
      }
    }
    // An unknown key still writes every given output, zeros and empty texts because the characters
    // are set to '\0', and then returns 1.
    if (!found) {
      r = B3Record();
      r.classification = '\0';
      r.type_char = '\0';
    }
    put_text(secClass, r.classification);
    put(satNum, r.satellite);
    put(senNum, r.sensor);
    put(obsTimeDs50UTC, r.time);
    put(elOrDec, r.el_dec);
    put(azOrRA, r.az_ra);
    put(range, r.range);
    // For types 5 and 9 the rangeRate output carries the equinox code instead of a range rate; the
    // found test keeps a missing key's output at 0.
    put(rangeRate, (r.type == 5 || r.type == 9) && found ? static_cast<double>(r.equinox)
                                                         : r.range_rate);
    put(elRate, r.el_rate);
    put(azRate, r.az_rate);
    put(rangeAccel, r.range_accel);
    put_text(obsType, r.type_char);
    put(trackInd, r.track);
    put(astat, r.astat);
    put(siteTag, r.site_tag);
    put(spadocTag, r.spadoc_tag);
    for (int i = 0; i < 3; ++i) {
      if (pos) pos[i] = r.pos[i];
      // vel is always written as zeros.
      if (vel) vel[i] = 0.0;
    }
    if (extArr) {
      if (found) fill_extended(r, extArr);
      else std::memset(extArr, 0, OBS_EXT_ARRAY_SIZE * sizeof(double));
    }
    if (!found) {
      set_error("ObsGetAllFields: no observation is loaded under key " + std::to_string(obsKey));
      return 1;
    }
    return 0;
  });
}

int ObsTypeCToI(char obsTypeChar) {
  // Any digit maps to its value, including 7, which read_card refuses.
  if (obsTypeChar >= '0' && obsTypeChar <= '9') return obsTypeChar - '0';
  const unsigned char c = static_cast<unsigned char>(obsTypeChar);
  char buf[96];
  // Printable bytes are quoted in the text; other bytes are shown in hex so the error text stays
  // printable.
  if (c >= 0x20 && c < 0x7f)
    std::snprintf(buf, sizeof buf, "ObsTypeCToI: '%c' is not an observation type (0-9)", c);
  else
    std::snprintf(buf, sizeof buf, "ObsTypeCToI: byte 0x%02X is not an observation type (0-9)",
                  c);
  DllSetLastErrMsg(buf);
  return -1;
}

}  // extern "C"
