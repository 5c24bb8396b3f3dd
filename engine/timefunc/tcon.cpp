// TConLoadFile and the time-constants table.
//
// File format (ours; documented in the README): text, one record per line,
//     YYYY-MM-DD  TAI-UTC(s)  UT1-UTC(s)  xp(arcsec)  yp(arcsec)
// records in increasing date order, each for 00:00 UTC of its date. Blank lines and lines
// starting with '#' are ignored. Between records UT1-UTC and polar motion are interpolated
// linearly; TAI-UTC is the value of the last record at or before the date.
#include "timefunc/tcon.h"

#include <erfa.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "saalengine/dllmain.h"
#include "saalengine/timefunc.h"

namespace saalengine::tcon {
namespace {

struct Record {
  double ds50;  // 00:00 UTC of the record's date
  Sample s;
};

struct Table {
  std::vector<Record> records;
};

// Tables are replaced whole and never freed: loads are rare and readers take no lock.
std::atomic<const Table*> g_table{nullptr};

void set_error(const std::string& text) { DllSetLastErrMsg(text.c_str()); }

// ERFA 2 sets up its leap-second table lazily, writing two globals on the first eraDat
// call; that first call is made once here (thread-safe static initialisation), after which
// every eraDat call only reads.
void ensure_erfa_leap_table() {
  static const bool ready = [] {
    double dat = 0.0;
    eraDat(2000, 1, 1, 0.0, &dat);
    return true;
  }();
  (void)ready;
}

}  // namespace

bool lookup(double ds50_utc, Sample* out) {
  const Table* t = g_table.load(std::memory_order_acquire);
  if (t == nullptr || t->records.empty() || !(ds50_utc >= t->records.front().ds50) ||
      ds50_utc > t->records.back().ds50)
    return false;
  const auto& r = t->records;
  std::size_t lo = 0, hi = r.size() - 1;
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (r[mid].ds50 <= ds50_utc) lo = mid; else hi = mid;
  }
  if (r.size() == 1 || ds50_utc == r[lo].ds50) {
    *out = r[lo].s;
    return true;
  }
  const Record& a = r[lo];
  const Record& b = r[hi];
  double f = (ds50_utc - a.ds50) / (b.ds50 - a.ds50);
  if (ds50_utc >= b.ds50) f = 1.0;
  double ut1_tai_a = a.s.ut1_utc - a.s.tai_utc;
  double ut1_tai_b = b.s.ut1_utc - b.s.tai_utc;
  out->tai_utc = (ds50_utc >= b.ds50) ? b.s.tai_utc : a.s.tai_utc;
  out->ut1_utc = ut1_tai_a + f * (ut1_tai_b - ut1_tai_a) + out->tai_utc;
  out->xp = a.s.xp + f * (b.s.xp - a.s.xp);
  out->yp = a.s.yp + f * (b.s.yp - a.s.yp);
  return true;
}

double tai_minus_utc(double ds50_utc) {
  Sample s;
  if (lookup(ds50_utc, &s)) return s.tai_utc;
  if (!std::isfinite(ds50_utc)) return 0.0;
  // ERFA's table, at the calendar date of the count. The JD stays in two parts so that the
  // time of day keeps the count's precision (a one-part JD is only good to ~40 us, enough
  // to pick the wrong side of a leap second).
  int iy, im, id;
  double fd;
  if (eraJd2cal(2433281.5, ds50_utc, &iy, &im, &id, &fd) != 0) return 0.0;
  ensure_erfa_leap_table();
  double dat = 0.0;
  if (eraDat(iy, im, id, fd, &dat) < 0) {
    // Before 1960 ERFA has no value; after its table it returns the last one with a
    // warning (positive status), which is what we want.
    return 0.0;
  }
  return dat;
}

}  // namespace saalengine::tcon

using saalengine::tcon::Record;
using saalengine::tcon::Table;

extern "C" int TConLoadFile(const char* path) {
  using namespace saalengine::tcon;
  if (path == nullptr || *path == '\0') {
    set_error("TConLoadFile: no file name given");
    return 1;
  }
  std::ifstream in(path);
  if (!in) {
    set_error(std::string("TConLoadFile: cannot open time constants file '") + path + "'");
    return 1;
  }
  auto table = new Table();
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    int y = 0, m = 0, d = 0;
    double tai_utc, ut1_utc, xp, yp;
    char extra[2];
    int n = std::sscanf(line.c_str() + first, "%d-%d-%d %lf %lf %lf %lf %1s", &y, &m, &d,
                        &tai_utc, &ut1_utc, &xp, &yp, extra);
    double djm0 = 0.0, djm = 0.0;
    bool ok = n == 7 && eraCal2jd(y, m, d, &djm0, &djm) == 0 && std::isfinite(tai_utc) &&
              std::isfinite(ut1_utc) && std::isfinite(xp) && std::isfinite(yp);
    if (!ok) {
      set_error(std::string("TConLoadFile: ") + path + " line " + std::to_string(lineno) +
                ": expected 'YYYY-MM-DD TAI-UTC UT1-UTC xp yp'");
      delete table;
      return 1;
    }
    double ds50 = djm - 33281.0;  // MJD 33282 is 1950-01-01, ds50 1.0
    if (!table->records.empty() && ds50 <= table->records.back().ds50) {
      set_error(std::string("TConLoadFile: ") + path + " line " + std::to_string(lineno) +
                ": dates must increase");
      delete table;
      return 1;
    }
    table->records.push_back(Record{ds50, {tai_utc, ut1_utc, xp, yp}});
  }
  if (table->records.empty()) {
    set_error(std::string("TConLoadFile: ") + path + " holds no records");
    delete table;
    return 1;
  }
  g_table.store(table, std::memory_order_release);
  return 0;
}

extern "C" void TConRemoveAll(void) {
  saalengine::tcon::g_table.store(nullptr, std::memory_order_release);
}

extern "C" void TConGetPolarMotion(double ds50UTC, double* xp, double* yp) {
  saalengine::tcon::Sample s;
  bool have = saalengine::tcon::lookup(ds50UTC, &s);
  if (xp) *xp = have ? s.xp : 0.0;
  if (yp) *yp = have ? s.yp : 0.0;
}
